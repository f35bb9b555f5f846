# The seconds the longest tests of their own (windows, program scripts, peers)
# take, for ctest's COST: a fresh tree has no timings of its own, and ctest
# starts the costliest tests first, so that a long one does not end the run
# alone. Measured in a RelWithDebInfo tree on 15 busy cores; the sanitizer tree
# takes two to seven times as long, in about the same order. A test of its own
# named here nowhere costs plv_test_cost_default.
set(plv_test_cost_default 5)
set(plv_test_costs
  plotvane_data_person_trips_dialogs 32
  plotvane_data_person_trips_keys 42
  plotvane_data_chart_design_path 89
  plotvane_data_hostile_opens 57
  plv_pptx_mac_mcp_peers 47
  plotvane_data_chart_path 44
  plv_pptx_mac_mcp_signin 41
  plotvane_data_save_changes 41
  plotvane_data_objects_path 40
  plotvane_data_person_input 31
  plotvane_data_page_layout_object_moves 20
  plotvane_data_page_layout_object_resizes 12
  plotvane_data_pivot_path 24
  cellwright_ui_window_languages 48
  cellwright_ui_window_charts 45
  cellwright_ui_window_dialogs 38
  cellwright_ui_window 25
  plotvane_data_insert_path 21
  plotvane_data_solver_path 20
  plotvane_data_dialog_pages 20
  plotvane_data_ribbon_keytips 16
  plotvane_data_file_view_path 16
  plotvane_data_datasheet_pipes 14
  plvmac_sim_kit_windows 13
  plv_pptx_tc_decks_render 22
  plotvane_data_dialogs 10
  plotvane_data_page_layout_path 9
  plotvane_data_script_confirm 8
  readme_use 7)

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
