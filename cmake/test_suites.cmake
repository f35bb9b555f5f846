# Run by ctest before the tests: registers the GoogleTest suites of an executable
# as ctest tests, several whole suites to a test. A sanitized process costs a tenth
# of a second or more to start and to check for leaks at exit, and much more when
# every core is busy, so one process per case (or even per suite) spent more time
# starting than testing; a few dozen cases to a process keep the cores busy without
# that. `cases` is how many cases a test gathers at least before the next suite
# starts a new one (1: every suite in a process of its own).
# Tests are named "library:Suite" or "library:First..Last" (suite names repeat
# across libraries). The listing is cached beside the executable and read again
# only when it is rebuilt.
set(plv_suites_script "${CMAKE_CURRENT_LIST_FILE}")
set(plv_costs_script "${CMAKE_CURRENT_LIST_DIR}/test_costs.cmake")
include("${plv_costs_script}")

# The gathered suites (`group`, `filter`, `count`) as one test named `name`.
macro(plv_suites_flush)
  list(GET group 0 first)
  list(GET group -1 last)
  if(first STREQUAL last)
    set(name "${prefix}:${first}")
  else()
    set(name "${prefix}:${first}..${last}")
  endif()
  # The longer groups start first, so they do not end the run alone: their measured
  # seconds, else their count of cases (below every measured one).
  list(FIND plv_test_costs "${name}" at)
  if(NOT at EQUAL -1)
    math(EXPR at "${at} + 1")
    list(GET plv_test_costs ${at} cost)
  elseif(count LESS plv_test_cost_unnamed_group)
    set(cost ${count})
  else()
    set(cost ${plv_test_cost_unnamed_group})
  endif()
  string(APPEND out "add_test([=[${name}]=] [=[${exe}]=] [=[--gtest_filter=${filter}]=])\n"
         "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${workdir}]=]"
         " COST ${cost})\n"
         "list(APPEND suites [=[${name}]=])\n")
  set(group "")
  set(filter "")
  set(count 0)
endmacro()

# `alone` lists suites that must each run in a process of their own (a process-wide
# state set once, as the spelling list, or a long suite that should not hold up
# the ones grouped with it); a suite named "...DeathTest" always does, since a death
# test forks the process it runs in. Its COST comes from test_costs.cmake.
function(plv_add_suites prefix exe workdir cache cases alone_suites)
  if(NOT EXISTS "${exe}")
    add_test("${exe}_NOT_BUILT" "${exe}")
    return()
  endif()
  if(NOT cases OR cases LESS 1)
    set(cases 1)
  endif()
  set(stamp "# ${cases} cases to a test; alone: ${alone_suites}")
  set(stale TRUE)
  if(EXISTS "${cache}" AND NOT "${exe}" IS_NEWER_THAN "${cache}"
     AND NOT "${plv_suites_script}" IS_NEWER_THAN "${cache}"
     AND NOT "${plv_costs_script}" IS_NEWER_THAN "${cache}")
    file(STRINGS "${cache}" head LIMIT_COUNT 1)
    if(head STREQUAL stamp)
      set(stale FALSE)
    endif()
  endif()
  if(stale)
    execute_process(COMMAND "${exe}" --gtest_list_tests WORKING_DIRECTORY "${workdir}"
                    OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      add_test("${exe}_LISTING_FAILED" "${exe}" --gtest_list_tests)
      return()
    endif()
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    # Suites in listing order, each with its count of cases.
    set(order "")
    set(suite "")
    foreach(line IN LISTS lines)
      # A suite line starts in the first column and ends in "." (typed suites add a
      # "  # TypeParam = ..." comment); case lines are indented.
      if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(suite MATCHES "^DISABLED_")
          set(suite "")
        else()
          list(APPEND order "${suite}")
          set(n_${suite} 0)
        endif()
      elseif(suite AND line MATCHES "^  [^ ]" AND NOT line MATCHES "^  DISABLED_")
        math(EXPR n_${suite} "${n_${suite}} + 1")
      endif()
    endforeach()
    set(out "${stamp}\n")
    set(group "")
    set(filter "")
    set(count 0)
    list(LENGTH order left)
    foreach(suite IN LISTS order)
      # A suite named "...OnLoopback" needs the loopback account service that
      # only test builds accept; its cases skip elsewhere with the reason
      # (fake_account.h). It is a test of its own, which CTest shows as
      # skipped when that reason is printed, and which holds no other suite
      # whose failure the skip could hide.
      set(alone FALSE)
      set(loopback FALSE)
      if(suite MATCHES "OnLoopback$")
        set(loopback TRUE)
      endif()
      # (ctest reads this file under the old policies: no IN_LIST.)
      list(FIND alone_suites "${suite}" named_alone)
      if(loopback OR suite MATCHES "DeathTest$" OR NOT named_alone EQUAL -1)
        set(alone TRUE)
        if(group)
          plv_suites_flush()
        endif()
      endif()
      list(APPEND group "${suite}")
      if(filter)
        string(APPEND filter ":")
      endif()
      string(APPEND filter "${suite}.*")
      math(EXPR count "${count} + ${n_${suite}}")
      math(EXPR left "${left} - 1")
      if(count GREATER_EQUAL cases OR left EQUAL 0 OR alone)
        plv_suites_flush()
        if(loopback)
          string(APPEND out "set_tests_properties([=[${name}]=] PROPERTIES SKIP_REGULAR_EXPRESSION"
                 " [=[needs the loopback account service]=])\n")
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
