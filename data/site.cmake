# The page as a static site: `cmake --install` of the WebAssembly build puts into the prefix what any
# static web server can serve: the page's files, the program, the favicon and the installed page's
# icons (the desktop icon at 32, 192 and 512 pixels, drawn by morvane-icon under node), the service
# worker that keeps them all, and the window's picture that the AppStream data shows.
find_program(MORVANE_NODE node NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(favicon ${CMAKE_BINARY_DIR}/favicon.png)
set(icons ${favicon})
add_custom_command(OUTPUT ${favicon}
                   COMMAND ${MORVANE_NODE} $<TARGET_FILE:morvane-icon> 32 ${favicon}
                   DEPENDS morvane-icon
                   COMMENT "Favicon"
                   VERBATIM)
foreach(size 192 512)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icon-${size}.png
                     COMMAND ${MORVANE_NODE} $<TARGET_FILE:morvane-icon> ${size}
                             ${CMAKE_BINARY_DIR}/icon-${size}.png
                     DEPENDS morvane-icon
                     COMMENT "The page's icon at ${size} pixels"
                     VERBATIM)
  list(APPEND icons ${CMAKE_BINARY_DIR}/icon-${size}.png)
endforeach()
add_custom_target(favicon ALL DEPENDS ${icons})

set(worker_files ${MORVANE_PAGE_FILES} favicon.png icon-192.png icon-512.png)
set(worker_inputs "")
foreach(file ${worker_files})
  list(APPEND worker_inputs ${CMAKE_BINARY_DIR}/${file})
endforeach()
set(worker ${CMAKE_BINARY_DIR}/service-worker.js)
set(worker_template ${PROJECT_SOURCE_DIR}/app/web/service-worker.js.in)
add_custom_command(OUTPUT ${worker}
                   COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${worker_template} -DOUTPUT=${worker}
                           -DDIR=${CMAKE_BINARY_DIR} "-DFILES=${worker_files}"
                           -P ${PROJECT_SOURCE_DIR}/app/web/service_worker.cmake
                   DEPENDS ${worker_inputs} ${worker_template} morvane-page favicon
                           ${PROJECT_SOURCE_DIR}/app/web/service_worker.cmake
                   COMMENT "The page's service worker"
                   VERBATIM)
add_custom_target(service-worker ALL DEPENDS ${worker})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/app/web/ DESTINATION .
        PATTERN CMakeLists.txt EXCLUDE PATTERN "*.cpp" EXCLUDE PATTERN "*.h" EXCLUDE
        PATTERN "*.in" EXCLUDE PATTERN "*.cmake" EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/morvane-page.js ${CMAKE_BINARY_DIR}/morvane-page.wasm ${icons}
              ${worker}
              ${PROJECT_SOURCE_DIR}/docs/window.png
        DESTINATION .)
# What the site may be given on under: the licence, and the copyright file with the console
# font's terms.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION .)
