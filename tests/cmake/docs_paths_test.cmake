# Every file the notes name in backticks exists: a path (`src/app.cpp`,
# `core/widgets/pill.h`, `tools/pictures/compare`) from the checkout, from
# src/ or from tests/, and a bare file name (`admin_sections.h`) anywhere
# under src/, tests/, tools/, fuzz/ or bench/. Names with a placeholder
# (`<feature>_pages.cpp`, `*`, `…`) and build outputs (`build/…`) are not
# checked. Fails with each missing name and the note that names it.
#
#   cmake -DSOURCE_DIR=<checkout> -P docs_paths_test.cmake

cmake_policy(VERSION 3.25)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "Pass -DSOURCE_DIR=...")
endif()

set(roots src tests tools fuzz bench)
set(file_names "")
foreach(root IN LISTS roots)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/${root} ${SOURCE_DIR}/${root}/*)
    foreach(file IN LISTS files)
        cmake_path(GET file FILENAME name)
        list(APPEND file_names ${name})
    endforeach()
endforeach()

set(source_ending "\\.(h|cpp|cmake|md|txt|json|py|keys)$")
set(checked_top "^(src|tests|tools|docs|cmake|fuzz|bench|assets|core|features|host|support)/")

file(GLOB_RECURSE notes RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/docs/*.md ${SOURCE_DIR}/README.md)
set(missing "")
foreach(note IN LISTS notes)
    file(READ ${SOURCE_DIR}/${note} text)
    # Fenced blocks hold code and output, not names.
    string(REGEX REPLACE "```[^`]*```" "" text "${text}")
    string(REGEX MATCHALL "`[^`\n]+`" quoted "${text}")
    foreach(token IN LISTS quoted)
        string(REGEX REPLACE "^`(.*)`$" "\\1" name "${token}")
        if(name MATCHES "[<>*… ]|\\.\\.\\.|^build/|^/|://|[\\[\\]{}|$]|^[-._]|^mocs_compilation\\.cpp$")
            continue()
        endif()
        string(REGEX REPLACE "[:(].*$" "" name "${name}")
        if(name MATCHES "/")
            if(NOT name MATCHES "${checked_top}")
                continue()
            endif()
            string(REGEX REPLACE "/$" "" path "${name}")
            set(found FALSE)
            foreach(base IN ITEMS ${SOURCE_DIR} ${SOURCE_DIR}/src ${SOURCE_DIR}/tests)
                foreach(ending IN ITEMS "" .h .cpp)
                    if(EXISTS ${base}/${path}${ending})
                        set(found TRUE)
                    endif()
                endforeach()
            endforeach()
            if(found)
                continue()
            endif()
        elseif(name MATCHES "${source_ending}")
            if(name IN_LIST file_names OR EXISTS ${SOURCE_DIR}/${name} OR EXISTS ${SOURCE_DIR}/docs/${name})
                continue()
            endif()
        else()
            continue()
        endif()
        list(APPEND missing "${note}: `${name}`")
    endforeach()
endforeach()

if(missing)
    list(REMOVE_DUPLICATES missing)
    list(JOIN missing "\n  " report)
    message(FATAL_ERROR "The notes name files that do not exist:\n  ${report}")
endif()
list(LENGTH notes count)
message(STATUS "docs paths: ${count} notes, every named file exists")
