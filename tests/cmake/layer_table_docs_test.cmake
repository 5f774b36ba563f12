# The tiers and the table of feature libraries in docs/architecture.md, the
# part between the markers "<!-- layer-table:begin -->" and
# "<!-- layer-table:end -->", must be what the build's layer check wrote at
# configure time (velmoranthix_check_layers(TABLE ...)). Fails with the text
# the docs should hold; with -DUPDATE=ON it writes that text into the docs.
#
#   cmake -DTABLE=<build>/layer_table.md -DDOC=<checkout>/docs/architecture.md [-DUPDATE=ON]
#         -P layer_table_docs_test.cmake

foreach(required IN ITEMS TABLE DOC)
    if(NOT ${required})
        message(FATAL_ERROR "Pass -D${required}=...")
    endif()
endforeach()

set(begin "<!-- layer-table:begin -->\n")
set(end "<!-- layer-table:end -->")
file(READ ${TABLE} table)
file(READ ${DOC} doc)
string(FIND "${doc}" "${begin}" at_begin)
string(FIND "${doc}" "${end}" at_end)
if(at_begin EQUAL -1 OR at_end EQUAL -1 OR at_end LESS at_begin)
    message(FATAL_ERROR "${DOC} has no part between \"<!-- layer-table:begin -->\" and \"<!-- layer-table:end -->\" on lines of their own")
endif()
string(LENGTH "${begin}" begin_length)
math(EXPR from "${at_begin} + ${begin_length}")
math(EXPR length "${at_end} - ${from}")
string(SUBSTRING "${doc}" ${from} ${length} shown)
if(shown STREQUAL table)
    return()
endif()
if(UPDATE)
    string(SUBSTRING "${doc}" 0 ${from} head)
    string(SUBSTRING "${doc}" ${at_end} -1 tail)
    file(WRITE ${DOC} "${head}${table}${tail}")
    message(STATUS "Wrote the build's layer table into ${DOC}")
    return()
endif()
message(FATAL_ERROR "The layer table in ${DOC} is not what the build declares. "
    "Run `cmake --build --preset default --target update_layer_table` (or put this between the markers):\n${table}")
