# Shared build helpers: every library and test is declared through these, so
# warnings, linker, debug information and unity batching stay the same everywhere.

set(VELMORANTHIX_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-error=deprecated-declarations)
# Flags only GCC knows (clang, for the fuzz build, refuses them under -Werror).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND VELMORANTHIX_WARNINGS -Wno-error=restrict
        # GCC 12 flags coroutine frames that hold file-local types; harmless in .cpp files.
        -Wno-subobject-linkage)
endif()

# Hardening, as Debian builds its packages (dpkg-buildflags with bindnow):
# the program parses what servers send. In the optimised trees only: the
# sanitizer build has its own checks, and FORTIFY needs optimisation (the
# test programs, compiled at -O0, leave it out).
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    set(velmoranthix_hardening_default OFF)
else()
    set(velmoranthix_hardening_default ON)
endif()
option(VELMORANTHIX_HARDENING "Stack protector, FORTIFY, RELRO and BIND_NOW in the optimised builds"
       ${velmoranthix_hardening_default})
set(velmoranthix_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
if(VELMORANTHIX_HARDENING)
    add_compile_options("$<${velmoranthix_optimised}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
    add_compile_definitions("$<${velmoranthix_optimised}:_FORTIFY_SOURCE=2>")
    add_link_options("$<${velmoranthix_optimised}:LINKER:-z,relro;LINKER:-z,now>")
endif()
# Test programs and their support code are compiled without optimisation in
# the optimised presets: their compiles cost a quarter to two fifths less,
# and they spend their run time waiting on the loopback server and the event
# loop. The libraries under test keep the preset's optimisation.
set(VELMORANTHIX_TEST_OPTIONS ${VELMORANTHIX_WARNINGS} "$<${velmoranthix_optimised}:-O0;-U_FORTIFY_SOURCE>")

include(CheckLinkerFlag)

# The linker: mold, else lld (both far faster than ld.bfd on the tests' debug
# information); "default" keeps the toolchain's.
set(VELMORANTHIX_LINKER auto CACHE STRING "Linker: auto (mold, then lld), mold, lld or default")
set_property(CACHE VELMORANTHIX_LINKER PROPERTY STRINGS auto mold lld default)
if(NOT VELMORANTHIX_LINKER STREQUAL "default")
    if(VELMORANTHIX_LINKER STREQUAL "auto")
        set(velmoranthix_linkers mold lld)
    else()
        set(velmoranthix_linkers ${VELMORANTHIX_LINKER})
    endif()
    set(velmoranthix_linker "")
    foreach(candidate IN LISTS velmoranthix_linkers)
        check_linker_flag(CXX -fuse-ld=${candidate} VELMORANTHIX_HAS_LD_${candidate})
        if(VELMORANTHIX_HAS_LD_${candidate})
            set(velmoranthix_linker ${candidate})
            break()
        endif()
    endforeach()
    if(velmoranthix_linker)
        add_link_options(-fuse-ld=${velmoranthix_linker})
        message(STATUS "Linker: ${velmoranthix_linker}")
    else()
        message(STATUS "Linker: the toolchain's (${velmoranthix_linkers} not found)")
    endif()
endif()

# Debug information goes to .dwo files beside the objects: the objects, the
# archives and every link stay small. The default preset switches it on.
option(VELMORANTHIX_SPLIT_DWARF "Split debug information (-gsplit-dwarf)" OFF)
if(VELMORANTHIX_SPLIT_DWARF)
    add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
endif()

# No precompiled headers: with GCC at -O2 a TU that loads one instantiates
# every template the header left pending (about 12 s even for an empty file),
# which costs more than the parsing it saves once unity batching is on.

# velmoranthix_unity_batches(TARGET SIZE)
# Compiles the target's .cpp files in unity batches of SIZE. Every batch
# parses the Qt, standard and JSON headers once, so a last batch of a few
# files would pay a whole batch's parsing for them: a rest of up to a quarter
# of SIZE is spread over the other batches instead, which then hold a file or
# two more. Call it after the target's sources are all added.
set(VELMORANTHIX_UNITY_BATCH_SIZE 8 CACHE STRING "Library sources per unity batch")
function(velmoranthix_unity_batches target size)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(size GREATER 0 AND count GREATER 0)
        math(EXPR batches "(${count} + ${size} - 1) / ${size}")
        math(EXPR rest "${count} % ${size}")
        math(EXPR spread "${size} / 4")
        if(batches GREATER 1 AND rest GREATER 0 AND rest LESS_EQUAL spread)
            math(EXPR batches "${batches} - 1")
            math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
        endif()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
endfunction()

# velmoranthix_add_library(NAME [CORE_ONLY | GUI] SOURCES ... DEPS ... [PRIVATE_DEPS ...])
# A static, position-independent library that `app` links in. The level says
# which Qt its headers may use: CORE_ONLY QtCore (plus what DEPS add, such as
# Qt6::Network), GUI adds Qt6::Gui, the default Qt6::Widgets. PRIVATE_DEPS are
# for the sources only and do not reach the library's users' compiles.
function(velmoranthix_add_library name)
    cmake_parse_arguments(ARG "CORE_ONLY;GUI;OUTSIDE_APP" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    if(ARG_CORE_ONLY AND ARG_GUI)
        message(FATAL_ERROR "${name}: CORE_ONLY or GUI, not both")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
    if(ARG_CORE_ONLY)
        target_link_libraries(${name} PUBLIC Qt6::Core)
    elseif(ARG_GUI)
        target_link_libraries(${name} PUBLIC Qt6::Gui)
    else()
        target_link_libraries(${name} PUBLIC Qt6::Widgets)
    endif()
    target_compile_options(${name} PRIVATE ${VELMORANTHIX_WARNINGS})
    if(VELMORANTHIX_UNITY)
        velmoranthix_unity_batches(${name} ${VELMORANTHIX_UNITY_BATCH_SIZE})
    endif()
    # OUTSIDE_APP: `app` does not link it (the stacks and their loader, named where they are used).
    if(NOT ARG_OUTSIDE_APP)
        set_property(GLOBAL APPEND PROPERTY VELMORANTHIX_APP_LIBS ${name})
    endif()
endfunction()

# velmoranthix_add_test(NAME SOURCES ... LIBS ... [STANDALONE])
# A QtTest program, registered with CTest under NAME and run headless. Its
# sources join the test bundle named by VELMORANTHIX_TEST_BUNDLE (set by
# tests/CMakeLists.txt before each area's list): one executable whose sources
# are compiled in unity batches, since a test source's own code is small next
# to the Qt, standard and JSON headers every one of them parses. CTest runs
# "<bundle> <stem>" for each test, so each still runs in a process of its own.
# A test that links app_fixture (the whole application) joins app_tests
# instead, whichever list declares it: the other bundles then link only the
# libraries their tests name, and a change in one feature relinks and reruns
# only the bundles that link that feature, plus app_tests.
# STANDALONE keeps a program of its own named NAME (for tests that need target
# properties of their own). velmoranthix_add_test_bundles() makes the bundles.
set(VELMORANTHIX_TEST_BATCH_SIZE 16 CACHE STRING
    "Test sources per unity batch (1 compiles each test source on its own)")

# A test's own sources are run through moc by one plain step each instead of
# AUTOMOC: the automatic step costs about 1.8 s a program (a CMake process
# that scans every source and header), the plain one a fraction of that. Test
# programs keep their QObject classes in the .cpp that includes "<stem>.moc";
# a listed header with a QObject class gets a moc_<stem>.cpp compiled beside it.
function(_velmoranthix_moc_test_sources target)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    set(defines "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
    foreach(source IN LISTS ARGN)
        file(STRINGS ${source} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(NOT meta)
            continue()
        endif()
        cmake_path(GET source STEM stem)
        if(source MATCHES "\\.h$")
            set(output ${out_dir}/moc_${stem}.cpp)
        else()
            set(output ${out_dir}/${stem}.moc)
            set_source_files_properties(${output} PROPERTIES HEADER_FILE_ONLY ON)
        endif()
        add_custom_command(OUTPUT ${output}
            COMMAND Qt6::moc "$<$<BOOL:${defines}>:-D$<JOIN:${defines},;-D>>" -o ${output} ${source}
            DEPENDS ${source} Qt6::moc
            COMMAND_EXPAND_LISTS VERBATIM)
        target_sources(${target} PRIVATE ${output})
    endforeach()
    target_include_directories(${target} PRIVATE ${out_dir})
endfunction()

function(velmoranthix_add_test name)
    cmake_parse_arguments(ARG "STANDALONE" "" "SOURCES;LIBS" ${ARGN})
    # Test lists are include()d from tests/, so sources are relative to the list file.
    set(sources)
    set(key)
    foreach(source IN LISTS ARG_SOURCES)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_LIST_DIR} OUTPUT_VARIABLE abs)
        list(APPEND sources ${abs})
        if(NOT key AND abs MATCHES "\\.cpp$")
            file(STRINGS ${abs} registers REGEX "VELMORANTHIX_TEST_[A-Z]*_?MAIN\\(" LIMIT_COUNT 1)
            if(registers)
                cmake_path(GET abs STEM key)
            endif()
        endif()
    endforeach()
    if(NOT key)
        message(FATAL_ERROR "Test ${name}: no source ends with VELMORANTHIX_TEST_MAIN (support/test_main.h)")
    endif()

    if(ARG_STANDALONE)
        _velmoranthix_test_program(${name} "${sources}" "${ARG_LIBS}")
        add_test(NAME ${name} COMMAND ${name})
    else()
        set(bundle ${VELMORANTHIX_TEST_BUNDLE})
        if(app_fixture IN_LIST ARG_LIBS)
            set(bundle app_tests)
        elseif(NOT bundle)
            set(bundle other_tests)
        endif()
        get_property(bundles GLOBAL PROPERTY VELMORANTHIX_TEST_BUNDLES)
        if(NOT bundle IN_LIST bundles)
            set_property(GLOBAL APPEND PROPERTY VELMORANTHIX_TEST_BUNDLES ${bundle})
        endif()
        set_property(GLOBAL APPEND PROPERTY VELMORANTHIX_TEST_${bundle}_SOURCES ${sources})
        set_property(GLOBAL APPEND PROPERTY VELMORANTHIX_TEST_${bundle}_LIBS ${ARG_LIBS})
        add_test(NAME ${name} COMMAND $<TARGET_FILE:${bundle}> ${key})
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false;VELMORANTHIX_DATA_DIR=${VELMORANTHIX_DATA_DIR}")
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
        list(APPEND environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt")
    endif()
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
        list(APPEND environment
             "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/ubsan-suppressions.txt")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()

function(_velmoranthix_test_program target sources libs)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE test_main test_support ${libs})
    _velmoranthix_moc_test_sources(${target} ${sources})
    target_compile_options(${target} PRIVATE ${VELMORANTHIX_TEST_OPTIONS})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# Makes the executables of the test bundles; called once, after every test list.
function(velmoranthix_add_test_bundles)
    get_property(bundles GLOBAL PROPERTY VELMORANTHIX_TEST_BUNDLES)
    foreach(bundle IN LISTS bundles)
        get_property(sources GLOBAL PROPERTY VELMORANTHIX_TEST_${bundle}_SOURCES)
        get_property(libs GLOBAL PROPERTY VELMORANTHIX_TEST_${bundle}_LIBS)
        list(REMOVE_DUPLICATES sources)
        list(REMOVE_DUPLICATES libs)
        # The stacks linked in, where the program loads them after its first frame.
        _velmoranthix_test_program(${bundle} "${sources}" "${libs};core_stacks")
        velmoranthix_unity_batches(${bundle} ${VELMORANTHIX_TEST_BATCH_SIZE})
    endforeach()
endfunction()

# velmoranthix_automoc_where_needed()
# Turns AUTOMOC off for every target of the project whose sources hold no
# QObject class, gadget or meta namespace: such a target needs no moc, and
# without AUTOMOC it has no autogen step (a CMake process that scans every
# file; four entries in ninja's log) and no mocs_compilation.cpp to compile.
# Called once at the end of the top CMakeLists.txt. The sources are looked at
# when CMake configures: the first Q_OBJECT in a target that had none needs a
# new configure (touch its CMakeLists.txt), or its link misses the meta-object
# code.
function(velmoranthix_automoc_where_needed)
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(automoc ${target} AUTOMOC)
            get_target_property(type ${target} TYPE)
            if(NOT automoc OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
                continue()
            endif()
            get_target_property(sources ${target} SOURCES)
            get_target_property(base ${target} SOURCE_DIR)
            set(needed OFF)
            foreach(source IN LISTS sources)
                if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(h|cpp)$")
                    continue()
                endif()
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${base} OUTPUT_VARIABLE path)
                if(NOT EXISTS ${path})
                    # A generated source: leave the target to AUTOMOC.
                    set(needed ON)
                    break()
                endif()
                file(STRINGS ${path} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
                if(meta)
                    set(needed ON)
                    break()
                endif()
            endforeach()
            if(NOT needed)
                set_target_properties(${target} PROPERTIES AUTOMOC OFF)
            endif()
        endforeach()
    endwhile()
endfunction()
