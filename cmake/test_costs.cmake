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
  plotvane_data_grid_frames 100
  plv_pptx_engine:LabelPlacementEngine 96
  plotvane_data_hostile_opens 81
  plotvane_data_chart_design_path 75
  plv_pptx_mac_mcp_peers 60
  plvmac_sim:ExcelSim..OfficeTest 59
  plvmac_sim:WalkSim 58
  cellwright_ui_window_languages 50
  plotvane_data_person_meets 49
  plotvane_data_person_meets_tabs_b 49
  cellwright_xlsx:ZipOutTest..PivotRead 50
  plv_pptx_engine:LabelPlacementGrid..LabelsDataLabels 48
  plotvane_data_chart_path 46
  plotvane_data_person_meets_tabs_a 46
  plvmac_sim:ShapeLine..SimTest 45
  plotvane_data:ControlServer..LogFolder 45
  cellwright_calc:RecalcThreads 44
  plotvane_data_person_trips_keys 43
  plvmac_sim:TextSim..VbaOps 42
  cellwright_xlsx:DrawingRoundTrip..Hostile 40
  plvmac_sim:OverlaySimTest..Render 40
  cellwright_ui_window_charts 37
  plv_pptx_mac_mcp_signin 42
  plotvane_data_person_trips_dialogs 32
  plv_pptx_tc_decks_render 31
  formula_conformance_threads 31
  plotvane_data_person_input 28
  cellwright_chart:ChartNiceScale..ChartDecimate 28
  plotvane_data_objects_path 28
  cellwright_engine:Special..Pivot 27
  cellwright_engine:SolverRefs..SolverRun 26
  plotvane_data_pivot_path 25
  cellwright_engine:FilePeers..Fill 25
  plvmac_sim:AxisMenuSim..VbaTest 25
  cellwright_ui:Pen..CellPictures 24
  plv_pptx_mac_helper:PpamCompoundFile..RelayTest 23
  plv_pptx_mac_helper:ReleaseFlow..RequestWork 22
  plotvane_data_page_layout_object_moves 22
  cellwright_ui_window_dialogs 21
  plv_base:Base64..OrderedParts 20
  cellwright_ui:ControlAnswers..Pages 19
  cellwright_calc:RecalcShared..RecalcTest 19
  plotvane_data_ribbon_keytips 19
  plvmac_sim:WebPickerEngine..ZoomSim 19
  plv_pptx_ui:Labels..MenuCommands 18
  cellwright_xlsx:Decryption..ChartData 17
  plotvane_data_file_view_path 17
  plvmac_sim_kit_windows 16
  plotvane_data_dialog_pages 16
  plv_pptx_chartops:RunnerAnswers..RunnerConcurrency 16
  plv_pptx_mac_helper:ResetSpacing..LimitsTest 16
  cellwright_engine:Objects..InsertPeers 16
  plotvane_data_page_layout_object_resizes 15
  plotvane_data_save_changes 14
  cellwright_ui_window 14
  cellwright_xlsx:CellData..CompoundFile 14
  plotvane_data_dialogs 13
  cellwright_ui:SolverSearch..DialogWindow 13
  plotvane_data_datasheet_pipes 13
  plotvane_data_solver_path 12
  plv_pptx_mac_helper:ExcelFixture..Fields 11
  plv_base:Ascii..AtomicFile 11
  cellwright_ui:Outline..PageGridCache 11
  cellwright_functions:TextCompare..TextBeforeAfter 10
  plotvane_data_page_layout_path 10
  cellwright_ui:FilterChoices..RibbonFrame 10
  cellwright_engine:SplitDelimited..Entry 10
  cellwright_xlsx:KeptVml..PackageRead 10
  cellwright_ui:KeyTipsShell..ObjectSelection 10
  plvmac_sim_webpicker_engine 9
  plv_pptx_mac_helper:KitFocus..CommandWorker 9
  cellwright_engine:Refresh..PrintObjects 9
  plv_pptx_mac_helper:HostTest..ShapeFields 9
  cellwright_xlsx:CsvRead..DrawingPeers 9
  plotvane_data_insert_path 9
  cellwright_xlsx:WriteObjects..WriteSheet 9
  cellwright_engine:PivotCount..Layout 8
  readme_use 8
  plv_pptx_engine:RequestsColumnsValueAxis..RequestsHostile 8)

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
