// The operations the add-in's VBA runs for the helper, and the object-model
// members it never walks. The bridge checks every pushed frame against these
// before the VBA sees it: the helper's socket is only as trustworthy as the
// process that answers on it.
#pragma once

#include <array>
#include <string_view>

namespace plvmac::vba_ops {

// Relayed operations (frames named after the operation).
inline constexpr std::array<std::string_view, 43> kRelayed = {
    "ListPresentations", "InspectDocument", "InspectSlide",     "RenderSlide",
    "GetSelection",      "AddSlide",        "DeleteSlide",      "GoToSlide",
    "SetNotes",          "SetText",         "ExportChartPng",   "LinkScaleOnSlide",
    "SameScale",         "DuplicateSlide",  "MoveSlide",        "AddTextBox",
    "AddShape",          "NewPresentation", "OpenPresentation", "SavePresentation",
    "ClosePresentation", "TestRun",         "SetSlideHidden",   "AddLine",
    "InsertPicture",     "InsertTable",     "DeleteShapes",     "DuplicateShapes",
    "ReplaceText",       "Export",          "Select",           "PlaceChart",
    "RunCommands",       "ObjectModel",     "GetChartElements", "ResetSpacing",
    "CopyCharts",        "ShowLinkedChart", "OpenDataSheet",    "OpenGridSheet",
    "ExcelLink",         "ListCharts",      "GetChartDocument",
};

// Frames of the helper's own: the permission check and the copies hand-over.
inline constexpr std::array<std::string_view, 2> kOwnFrames = {"CheckEditable", "ApplyCopies"};

// Members of an "ObjectModel" walk that open, save, export or run things
// outside the open decks (compared without regard to ASCII case).
inline constexpr std::array<std::string_view, 44> kRefusedMembers = {
    "Quit",
    "Run",
    "VBE",
    "AutomationSecurity",
    "COMAddIns",
    "AddIns",
    "SaveAs",
    "SaveCopyAs",
    "Export",
    "Open",
    "Open2007",
    "OpenXML",
    "InsertFromFile",
    "AddPicture",
    "AddPicture2",
    "AddMediaObject",
    "AddMediaObject2",
    "AddOLEObject",
    "LoadTheme",
    "ApplyTemplate",
    "ApplyTheme",
    "FileDialog",
    "FileConverters",
    "MergeWithBaseline",
    "Merge",
    "PublishSlides",
    "ExportAsFixedFormat",
    "ExportAsFixedFormat2",
    "ReloadAs",
    "LinkFormat",
    "Hyperlink",
    "Follow",
    "FollowHyperlink",
    "ActionSettings",
    "Password",
    "WritePassword",
    "RemovePersonalInformation",
    "Protect",
    "Unprotect",
    "Tags",
    "VBProject",
    "OLEFormat",
    "UserPicture",
    "UserTextured",
};

}  // namespace plvmac::vba_ops
