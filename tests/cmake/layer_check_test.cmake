# The layer check of cmake/VelmoranthixFeatures.cmake on scratch projects:
# each case declares a few libraries through the project's own functions and
# configures; a good graph shows no break, a bad one the breaks that name the
# libraries at fault. The scratch project enables no language (no compiler is
# looked for, which would cost seconds on a busy machine) and stubs Qt, so it
# cannot generate: it stops itself right after the check with a last message.
#
#   cmake -DVELMORANTHIX_SOURCE_DIR=<checkout> -DSCRATCH_DIR=<scratch dir> [-DGENERATOR=Ninja]
#         -P layer_check_test.cmake

foreach(required IN ITEMS VELMORANTHIX_SOURCE_DIR SCRATCH_DIR)
    if(NOT ${required})
        message(FATAL_ERROR "Pass -D${required}=...")
    endif()
endforeach()

# A case: its name, "pass" or the texts the failure must show (separated by
# "|"), and the declarations. Every case has core_base; "s" is a source.
set(case_names)
function(layer_case name expect body)
    set(case_names ${case_names} ${name} PARENT_SCOPE)
    set(case_${name}_expect "${expect}" PARENT_SCOPE)
    set(case_${name}_body "${body}" PARENT_SCOPE)
endfunction()

layer_case(good_graph pass [=[
velmoranthix_add_feature(alpha STATE SOURCES ${s} DEPS core_base)
velmoranthix_add_feature(beta STATE GUI SOURCES ${s} DEPS feature_alpha_state)
velmoranthix_add_feature(beta SHARED SOURCES ${s} DEPS feature_alpha_state core_base)
velmoranthix_add_feature(gamma SHARED SOURCES ${s} DEPS feature_alpha_state)
velmoranthix_add_feature(delta SCREEN SOURCES ${s} DEPS feature_beta feature_gamma feature_beta_state)
velmoranthix_add_feature(epsilon SCREEN SOURCES ${s} DEPS feature_gamma)
]=])

layer_case(two_state_libraries_link_each_other
    "Libraries link round a loop: feature_alpha_state -> feature_beta_state -> feature_alpha_state" [=[
velmoranthix_add_feature(alpha STATE SOURCES ${s} DEPS core_base feature_beta_state)
velmoranthix_add_feature(beta STATE SOURCES ${s} DEPS feature_alpha_state)
]=])

# The loop closes only at its third library, through a private link, and
# starts past a library that merely leads into it.
layer_case(loop_of_three
    "Libraries link round a loop: feature_beta_state -> feature_gamma_state -> feature_delta_state -> feature_beta_state"
    [=[
velmoranthix_add_feature(alpha STATE SOURCES ${s} DEPS feature_beta_state)
velmoranthix_add_feature(beta STATE SOURCES ${s} DEPS feature_gamma_state)
velmoranthix_add_feature(gamma STATE SOURCES ${s} DEPS feature_delta_state)
velmoranthix_add_feature(delta STATE SOURCES ${s})
target_link_libraries(feature_delta_state PRIVATE feature_beta_state)
]=])

layer_case(core_libraries_link_each_other
    "Libraries link round a loop: core_base -> core_top -> core_base" [=[
velmoranthix_add_library(core_top SOURCES ${s} DEPS core_base)
target_link_libraries(core_base PUBLIC core_top)
]=])

layer_case(shared_links_shared
    "feature_beta (shared screen library) links feature_gamma (shared screen library)" [=[
velmoranthix_add_feature(gamma SHARED SOURCES ${s} DEPS core_base)
velmoranthix_add_feature(beta SHARED SOURCES ${s} DEPS feature_gamma)
]=])

layer_case(screen_links_screen
    "feature_delta (screen library) links feature_epsilon (screen library)" [=[
velmoranthix_add_feature(epsilon SCREEN SOURCES ${s} DEPS core_base)
velmoranthix_add_feature(delta SCREEN SOURCES ${s} DEPS feature_epsilon)
]=])

# Both breaks are reported, not only the first.
layer_case(state_links_shared_and_screen
    "feature_alpha_state (state library) links feature_beta (shared screen library)|feature_alpha_state (state library) links feature_delta (screen library)"
    [=[
velmoranthix_add_feature(beta SHARED SOURCES ${s} DEPS core_base)
velmoranthix_add_feature(delta SCREEN SOURCES ${s} DEPS core_base)
velmoranthix_add_feature(alpha STATE SOURCES ${s} DEPS feature_beta feature_delta)
]=])

layer_case(core_links_state
    "core_base (core library) links feature_alpha_state (state library): nothing in core may depend on a feature" [=[
velmoranthix_add_feature(alpha STATE SOURCES ${s})
target_link_libraries(core_base PRIVATE feature_alpha_state)
]=])

layer_case(feature_without_tier "velmoranthix_add_feature(alpha): give exactly one tier" [=[
velmoranthix_add_feature(alpha SOURCES ${s} DEPS core_base)
]=])

layer_case(library_without_tier "feature_loose has no tier" [=[
velmoranthix_add_library(feature_loose SOURCES ${s} DEPS core_base)
]=])

# Core's rows: a core library links its own row and those below; the rows
# come last in the call, the top row first.
layer_case(core_rows_downwards pass [=[
velmoranthix_add_library(core_mid SOURCES ${s} DEPS core_base)
velmoranthix_add_library(core_top SOURCES ${s} DEPS core_mid core_base)
velmoranthix_add_library(core_side SOURCES ${s} DEPS core_top)
set(rows CORE_ROWS "core_top core_side" "core_mid" "core_base")
]=])

layer_case(core_links_a_row_above
    "core_mid (core row 2) links core_top (core row 1)|core_base (core row 3) links core_top (core row 1)" [=[
velmoranthix_add_library(core_top SOURCES ${s} DEPS core_base)
velmoranthix_add_library(core_mid SOURCES ${s} DEPS core_top)
target_link_libraries(core_base PRIVATE core_top)
set(rows CORE_ROWS "core_top" "core_mid" "core_base")
]=])

layer_case(core_library_without_row "core_loose is in none of core's rows" [=[
velmoranthix_add_library(core_loose SOURCES ${s} DEPS core_base)
set(rows CORE_ROWS "core_base")
]=])

# A DEPS entry is used when a file of the library includes one of its
# headers: beta's screen includes alpha's header, gamma's includes nothing.
layer_case(unused_deps_entry
    "feature_gamma links feature_alpha_state, but none of its files includes a header of feature_alpha_state" [=[
file(WRITE ${CMAKE_CURRENT_SOURCE_DIR}/src/alpha/alpha.h "")
file(WRITE ${CMAKE_CURRENT_SOURCE_DIR}/src/beta/beta.cpp "#include <QString>\n  #include \"alpha/alpha.h\"\n")
file(WRITE ${CMAKE_CURRENT_SOURCE_DIR}/src/gamma/gamma.cpp "#include \"gamma/gamma.h\"\n")
file(WRITE ${CMAKE_CURRENT_SOURCE_DIR}/src/gamma/gamma.h "// alpha/alpha.h is only named here\n")
velmoranthix_add_feature(alpha STATE SOURCES src/alpha/alpha.h ${s} DEPS core_base)
velmoranthix_add_feature(beta SHARED SOURCES src/beta/beta.cpp DEPS feature_alpha_state)
velmoranthix_add_feature(gamma SHARED SOURCES src/gamma/gamma.cpp src/gamma/gamma.h DEPS feature_alpha_state)
]=])

# The table the good graph's check writes for the docs: tiers in the order
# of declaration, each library's links to other features sorted, its own
# state library and core left out.
set(good_graph_table [=[
```
screen: feature_delta feature_epsilon
shared screen: feature_beta feature_gamma
state: feature_alpha_state feature_beta_state
```

| Library | Tier | Links of other features |
|---|---|---|
| `feature_delta` | screen | `feature_beta`, `feature_beta_state`, `feature_gamma` |
| `feature_epsilon` | screen | `feature_gamma` |
| `feature_beta` | shared screen | `feature_alpha_state` |
| `feature_gamma` | shared screen | `feature_alpha_state` |
| `feature_alpha_state` | state | none |
| `feature_beta_state` | state | `feature_alpha_state` |
]=])

# Core's rows stand under the tiers, the top row first.
set(core_rows_downwards_table [=[
```
screen: 
shared screen: 
state: 
core, top row first:
  core_top core_side
  core_mid
  core_base
```

| Library | Tier | Links of other features |
|---|---|---|
]=])

set(project_head [=[
cmake_minimum_required(VERSION 3.25)
project(layer_check_scratch LANGUAGES NONE)
foreach(qt IN ITEMS Core Gui Widgets)
    add_library(Qt6::${qt} INTERFACE IMPORTED)
endforeach()
set(VELMORANTHIX_LINKER default CACHE STRING "" FORCE)
include(@VELMORANTHIX_SOURCE_DIR@/cmake/Velmoranthix.cmake)
include(@VELMORANTHIX_SOURCE_DIR@/cmake/VelmoranthixFeatures.cmake)
set(s ${CMAKE_CURRENT_SOURCE_DIR}/empty.cpp)
velmoranthix_add_library(core_base SOURCES ${s})
]=])
string(CONFIGURE "${project_head}" project_head @ONLY)

set(configure_args)
if(GENERATOR)
    list(APPEND configure_args -G "${GENERATOR}")
endif()
set(last_message "layer check scratch project: end of the declarations")

file(REMOVE_RECURSE ${SCRATCH_DIR})
set(project_dir ${SCRATCH_DIR}/project)
file(MAKE_DIRECTORY ${project_dir})
file(WRITE ${project_dir}/empty.cpp "")
set(failures)
foreach(name IN LISTS case_names)
    file(WRITE ${project_dir}/CMakeLists.txt
        "${project_head}set(rows)\n${case_${name}_body}velmoranthix_check_layers(TABLE ${SCRATCH_DIR}/table.md \${rows})\nmessage(FATAL_ERROR \"${last_message}\")\n")
    execute_process(
        COMMAND ${CMAKE_COMMAND} ${configure_args} -Wno-dev -S ${project_dir} -B ${SCRATCH_DIR}/build
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    # CMake wraps long messages; compare with the whitespace folded.
    string(REGEX REPLACE "[ \t\r\n]+" " " shown "${errors}")
    string(REGEX MATCHALL "CMake Error" error_heads "${errors}")
    list(LENGTH error_heads error_count)
    string(FIND "${shown}" "${last_message}" last_at)
    set(expect "${case_${name}_expect}")
    if(expect STREQUAL "pass")
        if(NOT error_count EQUAL 1 OR last_at EQUAL -1)
            list(APPEND failures "${name}: expected no break, got:\n${errors}")
        endif()
        if(DEFINED ${name}_table)
            file(READ ${SCRATCH_DIR}/table.md table)
            if(NOT table STREQUAL ${name}_table)
                list(APPEND failures "${name}: the layer table reads\n${table}\nexpected\n${${name}_table}")
            endif()
        endif()
        continue()
    endif()
    if(result EQUAL 0 OR (error_count EQUAL 1 AND NOT last_at EQUAL -1))
        list(APPEND failures "${name}: expected a break, the check found none")
        continue()
    endif()
    string(REPLACE "|" ";" texts "${expect}")
    foreach(text IN LISTS texts)
        string(FIND "${shown}" "${text}" at)
        if(at EQUAL -1)
            list(APPEND failures "${name}: the failure does not name \"${text}\":\n${errors}")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n\n" report)
    message(FATAL_ERROR "${report}")
endif()
list(LENGTH case_names count)
message(STATUS "layer check: ${count} cases as expected")
