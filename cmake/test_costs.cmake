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
  plotvane_data_grid_frames 130
  plotvane_data_hostile_opens 72
  plv_pptx_engine:LabelPlacementEngine 80
  cellwright_xlsx:ZipOutTest..PivotRead 63
  plotvane_data_chart_design_path 60
  plv_pptx_engine:LabelPlacementGrid..LabelsDataLabels 60
  plotvane_data_person_meets 55
  plvmac_sim:SimTest..ToolbarPopupsSim 54
  plv_pptx_mac_mcp_peers 53
  plotvane_data_person_meets_tabs_b 53
  plvmac_sim:WalkSim 52
  plvmac_sim:DifferencePicture..MenuSim 51
  plotvane_data_person_meets_tabs_a 47
  cellwright_xlsx:DrawingRoundTrip..Hostile 42
  plotvane_data_person_trips_keys 40
  cellwright_calc:RecalcThreads 39
  formula_conformance_threads 39
  plotvane_data:ControlServer..LogFolder 38
  plv_pptx_mac_mcp_signin 37
  plotvane_data_person_trips_dialogs 31
  plvmac_sim:OfficeTest..Placed 31
  cellwright_ui_window_languages 30
  plvmac_sim:Render..SheetSim 28
  plotvane_data_person_input 28
  plotvane_data_chart_path 27
  plv_pptx_tc_decks_render 26
  plotvane_data_objects_path 26
  plvmac_sim:AxisMenuSim..VbaTest 25
  plv_pptx_mac_helper:PpamCompoundFile..RelayTest 24
  plotvane_data_pivot_path 22
  cellwright_chart:ChartNiceScale..ChartDecimate 22
  cellwright_engine:FilePeers..Fill 22
  plv_pptx_mac_helper:ReleaseFlow..RequestWork 20
  plotvane_data_page_layout_object_moves 19
  cellwright_calc:RecalcShared..RecalcTest 18
  plvmac_sim:WebPickerEngine..ZoomSim 17
  cellwright_ui_window_charts 16
  plvmac_sim_kit_windows 16
  plotvane_data_ribbon_keytips 15
  plotvane_data_dialog_pages 15
  plotvane_data_file_view_path 15
  plv_base:Base64..OrderedParts 15
  plv_pptx_ui:Labels..MenuCommands 15
  cellwright_engine:SolverOracle..SolverRun 15
  plv_pptx_chartops:RunnerAnswers..RunnerConcurrency 14
  cellwright_ui:ObjectSelection..PictureCache 14
  plv_pptx_mac_helper:ResetSpacing..LimitsTest 14
  cellwright_ui:PrintPage..CfLooks 13
  cellwright_engine:Peers..Pivot 13
  plotvane_data_page_layout_object_resizes 13
  cellwright_xlsx:Decryption..ChartData 13
  plotvane_data_save_changes 12
  plotvane_data_datasheet_pipes 12
  plotvane_data_solver_path 11
  plotvane_data_dialogs 11
  cellwright_ui_window_dialogs 10
  cellwright_xlsx:CellData..CompoundFile 10
  plotvane_data_page_layout_path 9
  plv_pptx_mac_helper:HostTest..ShapeFields 9
  plv_pptx_mac_helper:KitWrap..CommandWorker 9
  cellwright_engine:InsertPeers..Tables 8
  cellwright_ui:SolverSearch..DialogWindow 8
  cellwright_ui_window 8)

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
