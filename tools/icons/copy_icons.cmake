# Copies the named SVG files of the outlined symbol set and the set's licence
# into TARGET_DIR; a name the set lacks stops the build and says which.
#   cmake -DSOURCE_DIR=... -DTARGET_DIR=... -DNAMES=add,check -P copy_icons.cmake
string(REPLACE "," ";" names "${NAMES}")
set(missing)
foreach(name IN LISTS names)
    if(NOT EXISTS "${SOURCE_DIR}/outlined/${name}.svg")
        list(APPEND missing "${name}")
    endif()
endforeach()
if(missing)
    list(JOIN missing ", " missing_text)
    message(FATAL_ERROR "Material Symbols has no outlined icon named: ${missing_text} "
                        "(looked in ${SOURCE_DIR}/outlined; run tools/install-deps or fix the name)")
endif()
if(NOT EXISTS "${SOURCE_DIR}/LICENSE.txt")
    message(FATAL_ERROR "${SOURCE_DIR}/LICENSE.txt is missing: run tools/install-deps")
endif()
file(MAKE_DIRECTORY "${TARGET_DIR}")
# Touched after copying, so that the build sees the outputs as new.
foreach(name IN LISTS names)
    file(COPY_FILE "${SOURCE_DIR}/outlined/${name}.svg" "${TARGET_DIR}/${name}.svg")
    file(TOUCH_NOCREATE "${TARGET_DIR}/${name}.svg")
endforeach()
file(COPY_FILE "${SOURCE_DIR}/LICENSE.txt" "${TARGET_DIR}/LICENSE.txt")
file(TOUCH_NOCREATE "${TARGET_DIR}/LICENSE.txt")
