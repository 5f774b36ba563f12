# Feature libraries, their tiers, and the check that keeps all libraries in
# layers without a loop.
#
# Every library of the application sits in one tier and links only its own
# tier and the tiers below it:
#   screen         feature_<name> (SCREEN): the pages of one route family.
#                  Links core, state libraries and shared screen libraries.
#   shared screen  feature_<name> (SHARED): pieces that other features'
#                  screens place inside their own (cards, sheets, sections),
#                  with the feature's own pages. Links core and state
#                  libraries only, never another shared screen library: a
#                  piece two of them place belongs in a state library.
#   state          feature_<name>_state (STATE): what other features watch,
#                  call or paint: providers, controllers, commands, pure
#                  rules and texts, looks without widgets. Links core and
#                  state libraries.
#   core           core_* (velmoranthix_add_library): links only core, in
#                  rows (CORE_ROWS below): its own row and the rows below it.
# No two libraries link each other, directly or round a loop of any length,
# in any tier. A screen opens another feature's page by its route and
# another feature's dialog or sheet through a hook declared in core or in a
# state library (ShellServices is the model). A look that several features
# add to is fed to the library that paints it as data: the roster's marks
# come as the plan's records, so feature_roster_state needs none of the
# features whose marks it paints.

# velmoranthix_add_feature(<name> STATE | SHARED | SCREEN [CORE_ONLY | GUI] SOURCES ... DEPS ...)
# The tier is required. A screen or shared screen library links its own
# state library by itself when that is declared first. CORE_ONLY and GUI are
# the levels of velmoranthix_add_library(): a state library that needs no
# widgets says so and keeps Widgets out of its compiles.
function(velmoranthix_add_feature feature)
    cmake_parse_arguments(ARG "STATE;SHARED;SCREEN;CORE_ONLY;GUI" "" "SOURCES;DEPS" ${ARGN})
    set(tiers)
    foreach(tier IN ITEMS STATE SHARED SCREEN)
        if(ARG_${tier})
            list(APPEND tiers ${tier})
        endif()
    endforeach()
    list(LENGTH tiers tier_count)
    if(NOT tier_count EQUAL 1)
        message(FATAL_ERROR "velmoranthix_add_feature(${feature}): give exactly one tier, STATE, SHARED or SCREEN")
    endif()
    set(deps ${ARG_DEPS})
    if(ARG_STATE)
        set(name feature_${feature}_state)
    else()
        set(name feature_${feature})
        if(TARGET feature_${feature}_state)
            list(PREPEND deps feature_${feature}_state)
        endif()
    endif()
    set(level "")
    if(ARG_CORE_ONLY)
        set(level CORE_ONLY)
    elseif(ARG_GUI)
        set(level GUI)
    endif()
    velmoranthix_add_library(${name} ${level} SOURCES ${ARG_SOURCES} DEPS ${deps})
    string(TOLOWER ${tiers} tier)
    set_target_properties(${name} PROPERTIES VELMORANTHIX_TIER ${tier})
endfunction()

# The tier of a library: what velmoranthix_add_feature() gave it, core for
# core_*, empty for anything else.
function(_velmoranthix_tier_of lib out)
    get_target_property(tier ${lib} VELMORANTHIX_TIER)
    if(NOT tier)
        if(lib MATCHES "^core_")
            set(tier core)
        else()
            set(tier "")
        endif()
    endif()
    set(${out} "${tier}" PARENT_SCOPE)
endfunction()

# Depth first through the links; a link back to a library still open on the
# path closes a loop, reported from that library round to itself.
function(_velmoranthix_visit_links lib libs)
    set_property(GLOBAL PROPERTY _VELMORANTHIX_VISIT_${lib} open)
    get_property(path GLOBAL PROPERTY _VELMORANTHIX_LINK_PATH)
    list(APPEND path ${lib})
    set_property(GLOBAL PROPERTY _VELMORANTHIX_LINK_PATH "${path}")
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(deps)
        foreach(dep IN LISTS deps)
            if(NOT dep IN_LIST libs)
                continue()
            endif()
            get_property(visit GLOBAL PROPERTY _VELMORANTHIX_VISIT_${dep})
            if(visit STREQUAL "open")
                list(FIND path ${dep} at)
                list(SUBLIST path ${at} -1 loop)
                list(APPEND loop ${dep})
                list(JOIN loop " -> " loop_text)
                message(SEND_ERROR "Libraries link round a loop: ${loop_text}. No two libraries may link each "
                    "other, directly or round a loop: move what they share into a library below them, or hand "
                    "it over as data.")
            elseif(NOT visit)
                _velmoranthix_visit_links(${dep} "${libs}")
            endif()
        endforeach()
    endif()
    list(POP_BACK path)
    set_property(GLOBAL PROPERTY _VELMORANTHIX_LINK_PATH "${path}")
    set_property(GLOBAL PROPERTY _VELMORANTHIX_VISIT_${lib} done)
endfunction()

# The feature libraries as the docs show them: per tier, the libraries in
# the order they were declared, then a Markdown table of each feature
# library with its tier and the other features' libraries it links (its own
# state library left out). Written at configure time, so the docs' copy is
# compared with what the build declares (tests/cmake/layer_table_docs_test).
function(_velmoranthix_write_layer_table libs rows file)
    set(order screen shared state)
    set(row_screen "screen")
    set(row_shared "shared screen")
    set(row_state "state")
    set(tiers_text "")
    set(rows_text "")
    foreach(tier IN LISTS order)
        set(names "")
        foreach(lib IN LISTS libs)
            _velmoranthix_tier_of(${lib} lib_tier)
            if(NOT lib_tier STREQUAL tier)
                continue()
            endif()
            list(APPEND names ${lib})
            string(REGEX REPLACE "_state$" "" own ${lib})
            get_target_property(deps ${lib} LINK_LIBRARIES)
            set(links "")
            if(deps)
                foreach(dep IN LISTS deps)
                    if(dep IN_LIST libs AND dep MATCHES "^feature_" AND NOT dep STREQUAL "${own}_state")
                        list(APPEND links ${dep})
                    endif()
                endforeach()
            endif()
            if(links)
                list(SORT links)
                list(JOIN links "`, `" links_text)
                set(links_text "`${links_text}`")
            else()
                set(links_text "none")
            endif()
            string(APPEND rows_text "| `${lib}` | ${row_${tier}} | ${links_text} |\n")
        endforeach()
        list(JOIN names " " names_text)
        string(APPEND tiers_text "${row_${tier}}: ${names_text}\n")
    endforeach()
    set(core_text "")
    if(rows)
        string(APPEND core_text "core, top row first:\n")
        foreach(row IN LISTS rows)
            string(APPEND core_text "  ${row}\n")
        endforeach()
    endif()
    file(WRITE ${file} "```\n${tiers_text}${core_text}```\n\n| Library | Tier | Links of other features |\n|---|---|---|\n${rows_text}")
endfunction()

# Every library of ours that a library links must be used by it: some file
# of its sources includes one of that library's headers. Libraries with no
# header among their sources are not looked at, nor the own state library
# that velmoranthix_add_feature() adds by itself.
function(_velmoranthix_check_used_deps libs)
    foreach(lib IN LISTS libs)
        get_target_property(deps ${lib} LINK_LIBRARIES)
        if(NOT deps)
            continue()
        endif()
        get_target_property(dir ${lib} SOURCE_DIR)
        get_target_property(sources ${lib} SOURCES)
        set(included "")
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
            if(EXISTS ${path})
                file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
                foreach(line IN LISTS lines)
                    if(line MATCHES "\"([^\"]+)\"")
                        list(APPEND included ${CMAKE_MATCH_1})
                    endif()
                endforeach()
            endif()
        endforeach()
        string(REGEX REPLACE "_state$" "" own ${lib})
        foreach(dep IN LISTS deps)
            if(NOT dep IN_LIST libs OR dep STREQUAL "${own}_state")
                continue()
            endif()
            get_property(headers GLOBAL PROPERTY _VELMORANTHIX_HEADERS_${dep})
            get_property(known GLOBAL PROPERTY _VELMORANTHIX_HEADERS_${dep} SET)
            if(NOT known)
                get_target_property(dep_dir ${dep} SOURCE_DIR)
                get_target_property(dep_sources ${dep} SOURCES)
                set(headers "")
                foreach(source IN LISTS dep_sources)
                    if(source MATCHES "\\.h$")
                        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dep_dir} OUTPUT_VARIABLE path)
                        cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR}/src)
                        list(APPEND headers ${path})
                    endif()
                endforeach()
                set_property(GLOBAL PROPERTY _VELMORANTHIX_HEADERS_${dep} "${headers}")
            endif()
            if(NOT headers)
                continue()
            endif()
            set(used FALSE)
            foreach(header IN LISTS headers)
                if(header IN_LIST included)
                    set(used TRUE)
                    break()
                endif()
            endforeach()
            if(NOT used)
                message(SEND_ERROR "${lib} links ${dep}, but none of its files includes a header of ${dep}: "
                    "DEPS name the libraries whose headers the files include; drop the entry")
            endif()
        endforeach()
    endforeach()
endfunction()

# Fails the configuration when the libraries (every one declared with
# velmoranthix_add_library() or velmoranthix_add_feature()) break the layers:
# a link to a tier the library may not link, a core library linking a row
# above its own (CORE_ROWS) or in no row, a link that no file of the library
# uses, or a loop of links. Each break is reported with the libraries it
# involves; the configuration goes on to report the others, then stops
# before generating. TABLE <file> also writes the feature libraries, tiers
# and links there, and core's rows (see above).
function(velmoranthix_check_layers)
    cmake_parse_arguments(ARG "" "TABLE" "CORE_ROWS" ${ARGN})
    get_property(libs GLOBAL PROPERTY VELMORANTHIX_APP_LIBS)
    if(ARG_TABLE)
        _velmoranthix_write_layer_table("${libs}" "${ARG_CORE_ROWS}" "${ARG_TABLE}")
    endif()
    _velmoranthix_check_used_deps("${libs}")
    set(allowed_core core)
    set(allowed_state core state)
    set(allowed_shared core state)
    set(allowed_screen core state shared)
    set(title_core "core library")
    set(title_state "state library")
    set(title_shared "shared screen library")
    set(title_screen "screen library")
    set(rule_core "nothing in core may depend on a feature")
    set(rule_state "a state library links only core and state libraries")
    set(rule_shared "a shared screen library links only core and state libraries; a piece that two of them place belongs in a state library")
    set(rule_screen "a screen library links core, state and shared screen libraries; it opens another feature's page by its route and its dialogs through a hook in core")
    # Core's rows, each a string of core libraries, the top row (1) first: a
    # core library links its own row and the rows below it. Without rows all
    # of core is one row.
    set(row 1)
    foreach(members IN LISTS ARG_CORE_ROWS)
        string(REPLACE " " ";" members "${members}")
        foreach(member IN LISTS members)
            set(row_of_${member} ${row})
        endforeach()
        math(EXPR row "${row} + 1")
    endforeach()
    foreach(lib IN LISTS libs)
        _velmoranthix_tier_of(${lib} tier)
        if(NOT tier)
            message(SEND_ERROR "${lib} has no tier: declare it with velmoranthix_add_feature(<name> STATE | SHARED | SCREEN ...)")
            continue()
        endif()
        if(tier STREQUAL "core" AND ARG_CORE_ROWS AND NOT DEFINED row_of_${lib})
            message(SEND_ERROR "${lib} is in none of core's rows: give it its row in velmoranthix_check_layers(CORE_ROWS ...)")
        endif()
        get_target_property(deps ${lib} LINK_LIBRARIES)
        if(NOT deps)
            continue()
        endif()
        foreach(dep IN LISTS deps)
            if(NOT dep IN_LIST libs)
                continue()
            endif()
            _velmoranthix_tier_of(${dep} dep_tier)
            if(dep_tier AND NOT dep_tier IN_LIST allowed_${tier})
                message(SEND_ERROR "${lib} (${title_${tier}}) links ${dep} (${title_${dep_tier}}): ${rule_${tier}}")
            endif()
            if(DEFINED row_of_${lib} AND DEFINED row_of_${dep} AND row_of_${dep} LESS row_of_${lib})
                message(SEND_ERROR "${lib} (core row ${row_of_${lib}}) links ${dep} (core row ${row_of_${dep}}): "
                    "a core library links its own row and the rows below it; move what both need down, or the "
                    "part that needs the upper row up")
            endif()
        endforeach()
    endforeach()

    foreach(lib IN LISTS libs)
        set_property(GLOBAL PROPERTY _VELMORANTHIX_VISIT_${lib} "")
    endforeach()
    set_property(GLOBAL PROPERTY _VELMORANTHIX_LINK_PATH "")
    foreach(lib IN LISTS libs)
        get_property(visit GLOBAL PROPERTY _VELMORANTHIX_VISIT_${lib})
        if(NOT visit)
            _velmoranthix_visit_links(${lib} "${libs}")
        endif()
    endforeach()
endfunction()
