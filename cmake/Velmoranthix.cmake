# Shared build helpers: every library and test is declared through these, so
# warnings, precompiled headers and unity batching stay the same everywhere.

set(VELMORANTHIX_WARNINGS -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations -Wno-error=restrict
    # GCC 12 flags coroutine frames that hold file-local types; harmless in .cpp files.
    -Wno-subobject-linkage)

# Headers every Qt-facing target precompiles; the core list stays QtCore-only
# so core/models cannot lean on GUI classes by accident.
set(VELMORANTHIX_PCH_CORE <QtCore/QtCore> <nlohmann/json.hpp> <memory> <optional> <vector>)
set(VELMORANTHIX_PCH_UI ${VELMORANTHIX_PCH_CORE} <QtGui/QtGui> <QtWidgets/QtWidgets>)

# velmoranthix_add_library(NAME SOURCES ... DEPS ... [CORE_ONLY])
# A static, position-independent library that `app` links in.
function(velmoranthix_add_library name)
    cmake_parse_arguments(ARG "CORE_ONLY" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(NOT ARG_CORE_ONLY)
        target_link_libraries(${name} PUBLIC Qt6::Widgets)
    endif()
    target_compile_options(${name} PRIVATE ${VELMORANTHIX_WARNINGS})
    if(ARG_CORE_ONLY)
        target_precompile_headers(${name} PRIVATE ${VELMORANTHIX_PCH_CORE})
    else()
        target_precompile_headers(${name} PRIVATE ${VELMORANTHIX_PCH_UI})
    endif()
    if(VELMORANTHIX_UNITY)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    set_property(GLOBAL APPEND PROPERTY VELMORANTHIX_APP_LIBS ${name})
endfunction()

# velmoranthix_add_test(NAME SOURCES ... LIBS ...)
# One QtTest executable, registered with CTest and run headless.
function(velmoranthix_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    # Test lists are include()d from tests/, so sources are relative to the list file.
    set(sources)
    foreach(source IN LISTS ARG_SOURCES)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_LIST_DIR} OUTPUT_VARIABLE abs)
        list(APPEND sources ${abs})
    endforeach()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE test_support ${ARG_LIBS})
    target_compile_options(${name} PRIVATE ${VELMORANTHIX_WARNINGS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(TARGET test_pch)
        target_precompile_headers(${name} REUSE_FROM test_pch)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false;VELMORANTHIX_DATA_DIR=${VELMORANTHIX_DATA_DIR}"
        TIMEOUT 300)
endfunction()
