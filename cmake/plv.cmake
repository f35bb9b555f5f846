# plv_unity_sources(target batch out_var sources...)
#   Joins the sources a batch at a time (all of them when batch is 0) into
#   generated files that include them, and sets out_var to those files (to the
#   sources themselves when PLV_UNITY is OFF). Most of a source's compile time
#   is what its headers instantiate (JSON, containers, variants, GoogleTest),
#   which a batch generates once instead of once per file; file-local names
#   must therefore differ between the files of one library and of one test
#   folder. The generated files name each source relative to the checkout, so
#   the compiler cache reuses them from a clone in another folder.
function(plv_unity_sources target batch out_var)
  set(sources ${ARGN})
  list(LENGTH sources count)
  if(batch EQUAL 0)
    set(batch ${count})
    # A whole target as one unit, but for the largest: a unit of a hundred and more
    # sources compiles for minutes on one core while the others wait for it at the
    # end of the build, so such a target is cut into units of PLV_UNITY_MAX_BATCH
    # sources. A multiple of the working tree's batches (16 and 24) starts its units
    # at sources that start one there too, so that each unit's first source is known
    # to bring every header it needs.
    if(PLV_UNITY_MAX_BATCH GREATER 0 AND count GREATER PLV_UNITY_MAX_BATCH)
      set(batch ${PLV_UNITY_MAX_BATCH})
    endif()
  endif()
  if(NOT PLV_UNITY OR batch LESS 2 OR count LESS 2)
    set(${out_var} ${sources} PARENT_SCOPE)
    return()
  endif()
  set(files "")
  math(EXPR last "(${count} - 1) / ${batch}")
  foreach(index RANGE ${last})
    math(EXPR first "${index} * ${batch}")
    list(SUBLIST sources ${first} ${batch} part)
    set(content "")
    foreach(s IN LISTS part)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${s})
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    set(f ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cc)
    file(CONFIGURE OUTPUT ${f} CONTENT "${content}" @ONLY)
    list(APPEND files ${f})
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# plv_library(NAME name DEPS ... [TEST_DEPS ...])
#   A library from src/**/*.cc with public headers in include/, a GoogleTest
#   executable from tests/*_test.cc, benchmarks from bench/*.cc and a libFuzzer
#   program for the fuzz targets in fuzz/*.cc.
function(plv_library)
  cmake_parse_arguments(A "" "NAME" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cc)
  if(NOT srcs)
    # A folder whose first source has not arrived yet still makes a library.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/empty.cc)
    file(WRITE ${empty} "")
    set(srcs ${empty})
  endif()
  plv_unity_sources(${A_NAME} ${PLV_UNITY_LIB_BATCH} srcs ${srcs})
  add_library(${A_NAME} STATIC ${srcs})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  # The joined files name their sources from the checkout's root.
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cc)
  if(tests AND PLV_TESTS)
    plv_unity_sources(${A_NAME}_tests ${PLV_UNITY_BATCH} tests ${tests})
    add_executable(${A_NAME}_tests ${tests})
    target_include_directories(${A_NAME}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                       ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                                       ${PROJECT_SOURCE_DIR})
    target_link_libraries(${A_NAME}_tests PRIVATE ${A_NAME} ${A_PRIVATE_DEPS} ${A_TEST_DEPS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    # The fixtures' folder as an absolute path, so the program passes from any
    # working folder (ctest run anywhere, or the program run by hand). The path
    # sits in one small generated source of its own: the test files' compile
    # lines and headers stay the same in every checkout, and the compiler cache
    # reuses their objects across clones. plv_test_paths.h declares it.
    set(paths ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_tests_paths.cc)
    file(GENERATE OUTPUT ${paths} CONTENT
         "extern \"C\" const char plv_test_data_dir[] = \"${CMAKE_CURRENT_SOURCE_DIR}/tests/data\";
extern \"C\" const char plv_test_source_dir[] = \"${PROJECT_SOURCE_DIR}\";\n")
    target_sources(${A_NAME}_tests PRIVATE ${paths})
    target_include_directories(${A_NAME}_tests PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
    target_compile_options(${A_NAME}_tests PRIVATE "SHELL:-include plv_test_paths.h")
    # Every tree spends its optimiser on the libraries the tests drive: a
    # batch of test files at -O2 takes twice as long to compile as at -Og and
    # runs no faster to speak of. The checked tree compiles them unoptimised
    # and, since no fuzzer runs them, without coverage counters; both
    # sanitizers stay on.
    if(CMAKE_BUILD_TYPE STREQUAL "Check")
      target_compile_options(${A_NAME}_tests PRIVATE -O0)
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${A_NAME}_tests PRIVATE -Og)
    else()
      target_compile_options(${A_NAME}_tests PRIVATE -O1)
    endif()
    if(PLV_FUZZ)
      if(PLV_FUZZ_COMPARES)
        target_compile_options(${A_NAME}_tests PRIVATE -fno-sanitize=fuzzer-no-link)
      else()
        target_compile_options(${A_NAME}_tests PRIVATE -fno-sanitize-coverage=inline-8bit-counters,pc-table)
      endif()
    endif()
    set_property(GLOBAL APPEND PROPERTY PLV_TEST_PROGRAMS ${A_NAME}_tests)
    # Whole suites gathered into ctest tests, listed when ctest starts (see
    # test_suites.cmake). A folder whose suites need a fresh process each sets
    # PLV_CASES_PER_PROCESS to 1 on its test program; suites that need a process
    # of their own are named in its PLV_SUITES_ALONE.
    set_target_properties(${A_NAME}_tests PROPERTIES PLV_CASES_PER_PROCESS ${PLV_CASES_PER_PROCESS}
                          PLV_SUITES_ALONE "")
    set(listing ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_tests_suites.cmake)
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_tests_include.cmake
         CONTENT "include([=[${PROJECT_SOURCE_DIR}/cmake/test_suites.cmake]=])
plv_add_suites(${A_NAME} [=[$<TARGET_FILE:${A_NAME}_tests>]=] [=[$<IF:$<BOOL:$<TARGET_PROPERTY:${A_NAME}_tests,PLV_TEST_WORKDIR>>,$<TARGET_PROPERTY:${A_NAME}_tests,PLV_TEST_WORKDIR>,${CMAKE_CURRENT_SOURCE_DIR}>]=] [=[${listing}]=] $<TARGET_PROPERTY:${A_NAME}_tests,PLV_CASES_PER_PROCESS> [=[$<TARGET_PROPERTY:${A_NAME}_tests,PLV_SUITES_ALONE>]=])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
                 ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_tests_include.cmake)
  endif()

  if(PLV_BENCH)
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cc)
    foreach(b IN LISTS benches)
      get_filename_component(bn ${b} NAME_WE)
      add_executable(${A_NAME}_${bn} ${b})
      target_link_libraries(${A_NAME}_${bn} PRIVATE ${A_NAME} ${A_PRIVATE_DEPS}
                            benchmark::benchmark benchmark::benchmark_main)
    endforeach()
  endif()

  if(PLV_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cc)
    if(fuzzers)
      plv_fuzz_program(${A_NAME} ${fuzzers})
      target_link_libraries(${A_NAME}_fuzz PRIVATE ${A_NAME} ${A_PRIVATE_DEPS})
    endif()
  endif()
endfunction()

# plv_test_programs(test_target NAME program [NAME program ...])
#   Gives a test program the absolute paths of our programs it starts as
#   children: NAME is one of the names plv_test_paths.h declares (helper_exe,
#   sim_exe, ...), program the CMake target. The paths go into a small
#   generated source of the test program, so the test files' compile lines
#   stay the same in every checkout; the programs are built before the tests.
#   Called once per test program. The ctest tests of such a program run in
#   its build folder, not beside its sources, so a path that still leans on
#   the working folder fails there.
function(plv_test_programs test)
  set(pairs ${ARGN})
  set(lines "")
  while(pairs)
    list(POP_FRONT pairs name program)
    string(APPEND lines "extern \"C\" const char plv_test_${name}[] = \"$<TARGET_FILE:${program}>\";\n")
    # The program is needed when the tests run, not while their sources
    # compile: a link dependency builds it before the test program is linked
    # and lets the test sources compile while the program's libraries do.
    set_property(TARGET ${test} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${program}>)
  endwhile()
  set(paths ${CMAKE_CURRENT_BINARY_DIR}/${test}_programs.cc)
  file(GENERATE OUTPUT ${paths} CONTENT "${lines}")
  target_sources(${test} PRIVATE ${paths})
  set_property(TARGET ${test} PROPERTY PLV_TEST_WORKDIR ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# plv_test_lsan_suppressions(library file)
#   Every ctest test of the library's test program runs with LeakSanitizer reading the
#   suppressions file, for what a system library keeps until the process ends.
function(plv_test_lsan_suppressions library file)
  if(NOT PLV_TESTS)
    return()
  endif()
  set(env ${CMAKE_CURRENT_BINARY_DIR}/${library}_tests_lsan.cmake)
  file(WRITE ${env}
       "if(DEFINED ${library}_tests_TESTS)\n  set_tests_properties(\${${library}_tests_TESTS} PROPERTIES ENVIRONMENT \"LSAN_OPTIONS=suppressions=${file}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env})
endfunction()

# plv_fuzz_program(library entries...)
#   One libFuzzer program, <library>_fuzz, holding all of a library's fuzz
#   entries, and beside it a link for each entry, fuzz_<file> (fuzz_<library>_<file>
#   when an earlier library took that name). Started through a link, the
#   program fuzzes that entry; CI runs every link as its own target. The
#   entries share one translation unit, which compiles the headers and the
#   templates they all instantiate once instead of once an entry, so their
#   file-local names must differ within the folder, as for the tests.
function(plv_fuzz_program library)
  set(declarations "")
  set(entries "")
  set(joined "")
  set(links "")
  get_property(taken GLOBAL PROPERTY PLV_FUZZ_TARGETS)
  foreach(f IN LISTS ARGN)
    get_filename_component(stem ${f} NAME_WE)
    string(MAKE_C_IDENTIFIER "plv_fuzz_${library}_${stem}" fn)
    set(link fuzz_${stem})
    if(link IN_LIST taken)
      set(link fuzz_${library}_${stem})
    endif()
    list(APPEND taken ${link})
    list(APPEND links ${link})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
    string(APPEND joined "#define LLVMFuzzerTestOneInput ${fn}\n#include \"${rel}\"\n#undef LLVMFuzzerTestOneInput\n")
    string(APPEND declarations "extern \"C\" int ${fn}(const std::uint8_t*, std::size_t);\n")
    string(APPEND entries "    {\"${link}\", ${fn}},\n")
  endforeach()
  set_property(GLOBAL PROPERTY PLV_FUZZ_TARGETS ${taken})
  set(DECLARATIONS ${declarations})
  set(ENTRIES ${entries})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity)
  file(CONFIGURE OUTPUT ${dir}/${library}_fuzz_entries.cc CONTENT "${joined}" @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/fuzz_dispatch.cc.in ${dir}/${library}_fuzz_main.cc @ONLY)
  set(t ${library}_fuzz)
  add_executable(${t} ${dir}/${library}_fuzz_entries.cc ${dir}/${library}_fuzz_main.cc)
  target_include_directories(${t} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${t} PRIVATE -fsanitize=fuzzer)
  target_link_options(${t} PRIVATE -fsanitize=fuzzer)
  foreach(link IN LISTS links)
    add_custom_command(TARGET ${t} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${t} ${link}
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${t}> VERBATIM)
  endforeach()
endfunction()

# plv_embed(TARGET target NAMESPACE ns FILES a.json b.json ...)
#   Compiles data files into the target: each file becomes
#   `extern const std::string_view ns::<stem>` (stem with - and . as _),
#   generated at build time from the file's bytes.
function(plv_embed)
  cmake_parse_arguments(A "" "TARGET;NAMESPACE" "FILES" ${ARGN})
  set(outs "")
  foreach(f IN LISTS A_FILES)
    get_filename_component(abs ${f} ABSOLUTE)
    get_filename_component(stem ${f} NAME)
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" sym ${stem})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embed/${sym}.cc)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DSYM=${sym} -DNS=${A_NAMESPACE}
              -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
      DEPENDS ${abs} ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
      COMMENT "Embedding ${stem}")
    target_sources(${A_TARGET} PRIVATE ${out})
    list(APPEND outs ${out})
  endforeach()
  # Ninja orders a custom command after the libraries of every target that
  # lists its output, and a library's objects wait for its generated sources:
  # the embedding would make each library's compile wait for the libraries it
  # links. A target of its own, linking nothing, lists the outputs too, and
  # the command then waits for nothing but its data file.
  add_custom_target(${A_TARGET}_embed DEPENDS ${outs})
endfunction()

# plv_static_closure(target out_var)
#   The project's own static libraries that target links, directly or through
#   other libraries, each once.
function(plv_static_closure target out_var)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    get_target_property(deps ${t} LINK_LIBRARIES)
    if(NOT deps)
      continue()
    endif()
    foreach(d IN LISTS deps)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
      if(NOT TARGET ${d} OR d IN_LIST seen)
        continue()
      endif()
      get_target_property(imported ${d} IMPORTED)
      get_target_property(type ${d} TYPE)
      if(imported OR NOT type STREQUAL "STATIC_LIBRARY")
        continue()
      endif()
      list(APPEND seen ${d})
      list(APPEND queue ${d})
    endforeach()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# plv_link_libraries_first()
#   A test program compiles its files with little optimisation, and the
#   inline functions and templates it shares with the libraries (containers,
#   variants, the model's own types) are emitted in both. The linker keeps the
#   copy it meets first, and a program's own objects come before its
#   libraries: the libraries' hot loops then called the test files'
#   unoptimised copies and ran two to three times slower under the
#   sanitizers. Loading the libraries' objects ahead of the test files keeps
#   their optimised copies. Called once every target exists.
function(plv_link_libraries_first)
  get_property(programs GLOBAL PROPERTY PLV_TEST_PROGRAMS)
  foreach(p IN LISTS programs)
    plv_static_closure(${p} libs)
    if(NOT libs)
      continue()
    endif()
    set(files "")
    foreach(l IN LISTS libs)
      list(APPEND files "\"$<TARGET_FILE:${l}>\"")
    endforeach()
    list(JOIN files " " files)
    target_link_options(${p} PRIVATE "SHELL:-Wl,--whole-archive ${files} -Wl,--no-whole-archive")
  endforeach()
endfunction()

# plv_write_house_links(file)
#   Writes which of our targets links which of ours, one target a line
#   ("library|program name folder: dep dep ..."), for the test that holds the
#   root README's map of the house to the build. Libraries are our static and
#   shared libraries; programs our executables. Test, benchmark and fuzz
#   programs are left out: they are the build's own, not the house's.
#   Called once every target exists.
function(plv_write_house_links file)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${here})
  endwhile()
  set(ours "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      list(APPEND ours ${t})
    endif()
  endforeach()
  set(lines "")
  foreach(t IN LISTS ours)
    get_target_property(type ${t} TYPE)
    get_target_property(deps ${t} LINK_LIBRARIES)
    if(NOT deps)
      set(deps "")
    endif()
    if(t MATCHES "(_tests|_fuzz)$" OR t MATCHES "^fuzz_" OR "benchmark::benchmark" IN_LIST deps)
      continue()
    endif()
    set(mine "")
    foreach(d IN LISTS deps)
      if(d IN_LIST ours AND NOT d IN_LIST mine)
        list(APPEND mine ${d})
      endif()
    endforeach()
    list(SORT mine)
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
    set(kind library)
    if(type STREQUAL "EXECUTABLE")
      set(kind program)
    endif()
    list(JOIN mine " " mine)
    string(APPEND lines "${kind} ${t} ${dir}: ${mine}\n")
  endforeach()
  file(WRITE ${file} "${lines}")
endfunction()
