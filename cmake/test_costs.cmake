# The seconds the longest tests take, for ctest's COST: a fresh tree has no
# timings of its own, and ctest starts the costliest tests first, so that a long
# one does not end the run alone. Measured in CI's sanitizer tree on 8 busy cores;
# every test of 8 s or more there is named, the GoogleTest groups by their
# "library:First..Last" names. A test of its own named nowhere costs
# plv_test_cost_default; a group named nowhere costs its count of cases, at most
# plv_test_cost_unnamed_group, so it starts after every named one (a group that
# cut or added suites has a new name until this table catches up).
set(plv_test_cost_default 5)
set(plv_test_cost_unnamed_group 7)
set(plv_test_costs
  plv_pptx_mac_mcp_tour_0 190
  plv_pptx_mac_mcp_tour_1 190
  plv_pptx_mac_mcp_tour_2 190
  plv_pptx_mac_mcp_readback 200
  plv_pptx_mac_mcp_signin 90
  plv_pptx_mac_mcp_writes 90
  plvmac_sim:PressWalkSimA 220
  plvmac_sim:PressWalkSimB 180
  plvmac_sim:PressWalkSimC 170
  plotvane_data_grid_frames 141
  plotvane_data_hostile_opens 89
  plotvane_data_zoomed_hits 60
  plotvane_data_panes_objects 60
  plv_pptx_engine:LabelPlacementEngine 56
  cellwright_xlsx:ZipOutTest..PivotRead 75
  plvmac_sim:DifferencePicture..MenuSim 65
  cellwright_calc:RecalcThreads 61
  plvmac_sim:SimTest..ToolbarPopupsSim 61
  plotvane_data_person_meets 56
  plotvane_data_person_meets_tabs_b 56
  plvmac_sim:WalkSim 54
  plv_pptx_mac_mcp_peers 52
  plotvane_data_chart_design_path 51
  plv_pptx_engine:LabelPlacementGrid..LabelsDataLabels 67
  plotvane_data_person_meets_tabs_a 49
  cellwright_xlsx:DrawingRoundTrip..Hostile 45
  formula_conformance_threads 42
  plotvane_data_ribbon_buttons 42
  plotvane_data_person_trips_keys 41
  plotvane_data:ControlServer..LogFolder 37
  plvmac_sim:OfficeTest..Placed 48
  plotvane_data_person_trips_dialogs 33
  plvmac_sim:Render..SheetSim 30
  plotvane_data_chart_path 28
  plotvane_data_person_input 28
  plotvane_data_objects_path 27
  cellwright_ui_window_languages 26
  cellwright_ui:PrintPage..CfLooks 25
  plvmac_sim:AxisMenuSim..VbaTest 25
  plv_pptx_mac_helper:PpamCompoundFile..RelayTest 24
  plv_pptx_tc_decks_render 24
  plotvane_data_pivot_path 23
  plotvane_data_frozen_split_objects 22
  cellwright_engine:SolverOracle..SolverRun 22
  cellwright_engine:FilePeers..Fill 20
  plotvane_data_page_layout_object_moves 20
  plotvane_data_filtered_list 20
  cellwright_calc:RecalcShared..RecalcTest 18
  cellwright_chart:ChartNiceScale..ChartColour 18
  cellwright_engine:Peers..Pivot 18
  plotvane_data_ribbon_keytips 18
  plvmac_sim:WebPickerEngine..ZoomSim 18
  plv_pptx_mac_helper:ReleaseFlow..RequestWork 17
  plvmac_sim_kit_windows 17
  cellwright_ui:ObjectSelection..PictureCache 16
  cellwright_ui_window_charts 16
  plotvane_data_dialog_pages 16
  plotvane_data_file_view_path 16
  plv_pptx_ui:Labels..MenuCommands 16
  plotvane_data_object_keys 15
  plv_pptx_chartops:RunnerAnswers..RunnerConcurrency 15
  plv_base:Base64..OrderedParts 14
  plv_pptx_mac_helper:ResetSpacing..LimitsTest 14
  plotvane_data_datasheet_pipes 13
  plotvane_data_page_layout_object_resizes 13
  plotvane_data_save_changes 13
  cellwright_xlsx:Decryption..ChartData 12
  cellwright_engine:Analysis..Rules 11
  cellwright_engine:InsertPeers..Tables 11
  cellwright_xlsx:RichDataWrite..SheetLayout 11
  plotvane_data_dialogs 11
  plotvane_data_solver_path 11
  cellwright_ui:CellPictures..PageGridCache 10
  cellwright_ui_window_dialogs 10
  cellwright_xlsx:CellData..CompoundFile 10
  plotvane_data_page_layout_path 10
  plv_pptx_mac_helper:ExcelFixture..Fields 10
  cellwright_ui:SolverSearch..DialogWindow 9
  cellwright_ui_window 9
  plv_base:Ascii..AtomicFile 9
  plv_pptx_mac_helper:HostTest..ShapeFields 9
  readme_use 9
  cellwright_ui:KeyTipsShell..ObjectDrag 8
  cellwright_xlsx:WriteObjects..WriteSheet 8
  plv_pptx_mac_helper:KitWrap..CommandWorker 8)

# plv_test_costs_here(): gives each test added by add_test in the calling
# folder its COST, once the folder has added them all.
function(plv_test_costs_here)
  cmake_language(DEFER CALL plv_apply_test_costs)
endfunction()

function(plv_apply_test_costs)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    list(FIND plv_test_costs "${t}" at)
    if(at EQUAL -1)
      set(cost ${plv_test_cost_default})
    else()
      math(EXPR at "${at} + 1")
      list(GET plv_test_costs ${at} cost)
    endif()
    set_tests_properties("${t}" PROPERTIES COST ${cost})
  endforeach()
endfunction()
