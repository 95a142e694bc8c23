# The page as a static site: `cmake --install` of the WebAssembly build puts into the prefix what any
# static web server can serve: the page's files, the program, the favicon (the desktop icon at
# 32 x 32, drawn by morvane-icon under node) and the window's picture that the AppStream data shows.
find_program(MORVANE_NODE node NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(favicon ${CMAKE_BINARY_DIR}/favicon.png)
add_custom_command(OUTPUT ${favicon}
                   COMMAND ${MORVANE_NODE} $<TARGET_FILE:morvane-icon> 32 ${favicon}
                   DEPENDS morvane-icon
                   COMMENT "Favicon"
                   VERBATIM)
add_custom_target(favicon ALL DEPENDS ${favicon})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/app/web/ DESTINATION .
        PATTERN CMakeLists.txt EXCLUDE PATTERN "*.cpp" EXCLUDE PATTERN "*.h" EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/morvane-page.js ${CMAKE_BINARY_DIR}/morvane-page.wasm ${favicon}
              ${PROJECT_SOURCE_DIR}/docs/window.png
        DESTINATION .)
# What the site may be given on under: the licence, and the copyright file with the console
# font's terms.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION .)
