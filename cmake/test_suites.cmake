# Run by ctest before the tests: registers one ctest test per GoogleTest suite of an
# executable, so each suite's cases share one process. A sanitized process costs about
# half a second to start and to check for leaks at exit, and there are thousands of cases.
# Tests are named "library:Suite" (suite names repeat across libraries).
# The listing is cached beside the executable and read again only when it is rebuilt.
set(plv_suites_script "${CMAKE_CURRENT_LIST_FILE}")

function(plv_add_suites prefix exe workdir cache)
  if(NOT EXISTS "${exe}")
    add_test("${exe}_NOT_BUILT" "${exe}")
    return()
  endif()
  if(NOT EXISTS "${cache}" OR "${exe}" IS_NEWER_THAN "${cache}"
     OR "${plv_suites_script}" IS_NEWER_THAN "${cache}")
    execute_process(COMMAND "${exe}" --gtest_list_tests WORKING_DIRECTORY "${workdir}"
                    OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      add_test("${exe}_LISTING_FAILED" "${exe}" --gtest_list_tests)
      return()
    endif()
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(out "")
    foreach(line IN LISTS lines)
      # A suite line starts in the first column and ends in "." (typed suites add a
      # "  # TypeParam = ..." comment); case lines are indented.
      if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(NOT suite MATCHES "^DISABLED_")
          set(name "${prefix}:${suite}")
          string(APPEND out "add_test([=[${name}]=] [=[${exe}]=] [=[--gtest_filter=${suite}.*]=])\n"
                 "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${workdir}]=])\n"
                 "list(APPEND suites [=[${name}]=])\n")
        endif()
      endif()
    endforeach()
    file(WRITE "${cache}" "${out}")
  endif()
  set(suites "")
  include("${cache}")
  # Later include files set properties on every test of the executable through this list
  # (as they would on GoogleTest's own discovery).
  set(${prefix}_tests_TESTS ${suites} PARENT_SCOPE)
endfunction()
