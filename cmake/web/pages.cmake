# Pages of the browser build: each program as NAME.js and NAME.wasm beside
# NAME.html (from page.html.in), all in the build folder, and index.html
# naming them.
set(VQ_WEB_PAGE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/page.html.in)
set(VQ_WEB_INDEX_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/index.html.in)

function(vq_web_page target name title)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".js"
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    set(VQ_PAGE_NAME ${name})
    set(VQ_PAGE_TITLE ${title})
    configure_file(${VQ_WEB_PAGE_TEMPLATE} ${CMAKE_BINARY_DIR}/${name}.html @ONLY)
    set_property(GLOBAL APPEND PROPERTY VQ_WEB_PAGES "<li><a href=\"${name}.html\">${title}</a></li>")
endfunction()

function(vq_web_index)
    get_property(pages GLOBAL PROPERTY VQ_WEB_PAGES)
    list(JOIN pages "\n" VQ_PAGE_LIST)
    configure_file(${VQ_WEB_INDEX_TEMPLATE} ${CMAKE_BINARY_DIR}/index.html @ONLY)
endfunction()
