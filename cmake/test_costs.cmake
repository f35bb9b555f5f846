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
  plotvane_data_grid_frames 127
  plvmac_sim:DifferencePicture..MenuSim 61
  plotvane_data_hostile_opens 58
  plvmac_sim:WalkSim 57
  cellwright_xlsx:ZipOutTest..PivotRead 56
  plvmac_sim:SimTest..ToolbarPopupsSim 56
  cellwright_calc:RecalcThreads 56
  plotvane_data_person_meets_tabs_b 55
  plotvane_data_person_meets 54
  formula_conformance_threads 51
  plotvane_data_person_meets_tabs_a 51
  plv_pptx_engine:LabelPlacementEngine 51
  plv_pptx_mac_mcp_peers 48
  cellwright_xlsx:DrawingRoundTrip..Hostile 48
  plotvane_data_chart_design_path 47
  plotvane_data:ControlServer..LogFolder 44
  plotvane_data_person_trips_keys 42
  plv_pptx_engine:LabelPlacementGrid..LabelsDataLabels 40
  plvmac_sim:OfficeTest..Placed 36
  plv_pptx_mac_mcp_signin 36
  plotvane_data_person_trips_dialogs 34
  plvmac_sim:Render..SheetSim 29
  plotvane_data_person_input 28
  cellwright_ui_window_languages 26
  plotvane_data_objects_path 26
  plotvane_data_pivot_path 24
  plotvane_data_chart_path 24
  plvmac_sim:AxisMenuSim..VbaTest 23
  plv_pptx_mac_helper:PpamCompoundFile..RelayTest 23
  plv_pptx_tc_decks_render 22
  plotvane_data_page_layout_object_moves 21
  cellwright_ui:PrintPage..CfLooks 20
  cellwright_engine:SolverOracle..SolverRun 17
  cellwright_engine:FilePeers..Fill 17
  plotvane_data_ribbon_keytips 17
  plv_pptx_mac_helper:ReleaseFlow..RequestWork 17
  plotvane_data_file_view_path 16
  cellwright_chart:ChartNiceScale..ChartColour 16
  cellwright_engine:Peers..Pivot 16
  plotvane_data_dialog_pages 16
  plvmac_sim_kit_windows 16
  plvmac_sim:WebPickerEngine..ZoomSim 16
  cellwright_calc:RecalcShared..RecalcTest 16
  plv_pptx_mac_helper:ExcelFixture..Fields 15
  plv_pptx_mac_helper:ResetSpacing..LimitsTest 14
  plv_pptx_chartops:RunnerAnswers..RunnerConcurrency 14
  plotvane_data_save_changes 14
  plotvane_data_page_layout_object_resizes 13
  cellwright_ui:ObjectSelection..PictureCache 13
  cellwright_engine:InsertPeers..Tables 12
  plotvane_data_solver_path 12
  plotvane_data_datasheet_pipes 12
  plotvane_data_dialogs 12
  cellwright_ui_window_charts 12
  cellwright_xlsx:Decryption..ChartData 12
  plv_pptx_ui:Labels..MenuCommands 11
  cellwright_xlsx:WriteObjects..WriteSheet 11
  cellwright_xlsx:KeptWrite..KeptObjects 11
  cellwright_xlsx:CellData..CompoundFile 11
  plotvane_data_page_layout_path 11
  cellwright_engine:Analysis..Rules 11
  cellwright_ui:CellPictures..PageGridCache 11
  plv_base:Base64..OrderedParts 11
  plv_pptx_mac_helper:KitWrap..CommandWorker 10
  cellwright_ui_window 10
  cellwright_ui_window_dialogs 10
  cellwright_ui:FilterChoices..RibbonFrame 10
  cellwright_engine:Refresh..PrintObjects 10
  cellwright_xlsx:SavedSparklineGroups..KeptRead 9
  readme_use 9
  cellwright_xlsx:CsvRead..DrawingPeers 9
  plv_pptx_mac_helper:HostTest..ShapeFields 9
  cellwright_engine:SplitDelimited..Entry 9
  plv_base:Ascii..AtomicFile 9
  cellwright_ui:RulerDragging..PopupFixture 9
  cellwright_xlsx:XmlAttr..Fixtures/RewrittenFixture 9
  cellwright_ui:SolverSearch..DialogWindow 9
  plv_pptx_mac_helper:OverlayWorker..MenuRequests 8)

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
