# Feature libraries and the rule that keeps them free of link cycles.
#
# A feature folder declares up to two libraries:
#   feature_<name>_state  (STATE) what other features watch or call: providers,
#                         controllers, commands, pure rules and texts. Links
#                         only core_* and other state libraries.
#   feature_<name>        its screens, sheets and dialogs. Links core_*, any
#                         state library and its own state library (added by
#                         itself when declared first), never another
#                         feature's screens.
# A screen opens another feature's screen by its route and another feature's
# dialog or sheet through a hook declared in core (ShellServices is the model).
# One exception: screens declared SHARED (the swaps') hold pieces that other
# features' screens place inside their own; those may link them, and a
# SHARED library itself links no other feature's screens.

# velmoranthix_add_feature(<name> [STATE | SHARED] [CORE_ONLY | GUI] SOURCES ... DEPS ...)
# CORE_ONLY and GUI are the levels of velmoranthix_add_library(): a state
# library that needs no widgets says so and keeps Widgets out of its compiles.
function(velmoranthix_add_feature feature)
    cmake_parse_arguments(ARG "STATE;SHARED;CORE_ONLY;GUI" "" "SOURCES;DEPS" ${ARGN})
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
    if(ARG_SHARED AND NOT ARG_STATE)
        set_property(GLOBAL APPEND PROPERTY VELMORANTHIX_SHARED_SCREENS ${name})
    endif()
endfunction()

# Fails the configuration when a library breaks the layers: core_* linking a
# feature, a state library linking screens, or screens linking another
# feature's screens.
function(velmoranthix_check_layers)
    get_property(libs GLOBAL PROPERTY VELMORANTHIX_APP_LIBS)
    get_property(shared GLOBAL PROPERTY VELMORANTHIX_SHARED_SCREENS)
    foreach(lib IN LISTS libs)
        get_target_property(deps ${lib} LINK_LIBRARIES)
        if(NOT deps)
            continue()
        endif()
        foreach(dep IN LISTS deps)
            if(NOT dep MATCHES "^feature_")
                continue()
            endif()
            if(lib MATCHES "^core_")
                message(FATAL_ERROR "${lib} links ${dep}: nothing in core may depend on a feature")
            elseif(dep MATCHES "_state$")
                continue()
            elseif(lib MATCHES "_state$")
                message(FATAL_ERROR "${lib} links the screens ${dep}: a state library links only core and state libraries")
            elseif(dep IN_LIST shared AND NOT lib IN_LIST shared)
                continue()
            else()
                message(FATAL_ERROR "${lib} links the screens ${dep}: open them by route, or a dialog through a hook in core")
            endif()
        endforeach()
    endforeach()
endfunction()
