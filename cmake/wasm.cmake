# The WebAssembly build (Emscripten): included by CMakeLists.txt when configured with emcmake.
#     emcmake cmake -S . -B build-wasm && cmake --build build-wasm
# makes build-wasm/cellisp.js, the interpreter as a Node program (node build-wasm/cellisp.js FILE), and the browser
# playground in build-wasm/playground/ (web/).
#
# Both link the same core library. Each module is one file with the WebAssembly inlined (SINGLE_FILE): Node's
# fetch cannot load a file beside it, nor can a page opened from the disk. Memory grows on demand up to 2 GiB, past
# which an allocation fails with the interpreter's own message rather than aborting; the exit status is the
# program's (EXIT_RUNTIME). The stacks: see src/platform/platform_wasm.cpp.

# Emscripten's linker runs JavaScript tools of its own that need modules Debian installs apart (acorn), found
# only through NODE_PATH: every link is run with it.
find_path(CELLISP_EMSCRIPTEN_NODE_MODULES acorn/package.json
  HINTS ENV NODE_PATH PATHS /usr/share/nodejs /usr/lib/nodejs /usr/lib/node_modules
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT CELLISP_EMSCRIPTEN_NODE_MODULES)
  message(FATAL_ERROR "Emscripten's linker needs the JavaScript module acorn (Debian: node-acorn), not found")
endif()
set(CELLISP_WASM_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${CELLISP_EMSCRIPTEN_NODE_MODULES}")

set(CELLISP_WASM_LINK_OPTIONS
  -sSINGLE_FILE=1
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=2GB
  "--pre-js=${PROJECT_SOURCE_DIR}/src/platform/wasm_stack.js")

# The Node program: the files and standard streams are the process's own.
target_link_options(cellisp PRIVATE ${CELLISP_WASM_LINK_OPTIONS}
  -sENVIRONMENT=node
  -sNODERAWFS=1
  -sTOTAL_STACK=256MB
  -sINITIAL_MEMORY=320MB
  "--pre-js=${PROJECT_SOURCE_DIR}/src/platform/wasm_node.js")
set_property(TARGET cellisp PROPERTY CXX_LINKER_LAUNCHER ${CELLISP_WASM_LINKER_LAUNCHER})
set_property(TARGET cellisp APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/platform/wasm_stack.js ${PROJECT_SOURCE_DIR}/src/platform/wasm_node.js)

# The browser's module, run by the playground's Web Worker (web/src/worker.js): made anew for each run
# (MODULARIZE), run when the worker calls main, with the program written to its own in-memory file system. The
# playground's build inlines its .wasm into the page. Its stack is smaller: the engine's stack in a browser runs out
# long before, and then the run ends in the same way (wasm_stack.js).
add_executable(cellisp_web src/driver/main.cpp)
target_link_libraries(cellisp_web PRIVATE cellisp_core)
target_compile_options(cellisp_web PRIVATE ${CELLISP_WARNINGS} -fno-exceptions -fno-rtti)
target_link_options(cellisp_web PRIVATE
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=2GB
  "--pre-js=${PROJECT_SOURCE_DIR}/src/platform/wasm_stack.js"
  -sENVIRONMENT=worker
  -sMODULARIZE=1
  -sEXPORT_NAME=createCellisp
  -sINVOKE_RUN=0
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=callMain,FS
  -sTOTAL_STACK=16MB
  -sINITIAL_MEMORY=32MB)
set_target_properties(cellisp_web PROPERTIES
  CXX_LINKER_LAUNCHER "${CELLISP_WASM_LINKER_LAUNCHER}"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web
  LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/wasm_stack.js)

# The playground page, in build-wasm/playground/: web/build.mjs bundles it with the npm packages that
# web/package-lock.json pins, which npm ci installs into the build folder (no install scripts are needed).
find_program(CELLISP_NODE node NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(CELLISP_NPM npm NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CELLISP_WEB_PACKAGES ${CMAKE_BINARY_DIR}/web-packages)
add_custom_command(OUTPUT ${CELLISP_WEB_PACKAGES}/node_modules/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CELLISP_WEB_PACKAGES}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/package.json ${PROJECT_SOURCE_DIR}/web/package-lock.json
          ${CELLISP_WEB_PACKAGES}
  COMMAND ${CELLISP_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error --prefix ${CELLISP_WEB_PACKAGES}
  DEPENDS web/package.json web/package-lock.json
  COMMENT "Installing the playground's npm packages"
  VERBATIM)
file(GLOB_RECURSE CELLISP_EXAMPLE_PROGRAMS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.lsp)
file(GLOB CELLISP_WEB_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/src/*)
set(CELLISP_PLAYGROUND ${CMAKE_BINARY_DIR}/playground)
add_custom_command(
  OUTPUT ${CELLISP_PLAYGROUND}/index.html ${CELLISP_PLAYGROUND}/playground.js ${CELLISP_PLAYGROUND}/guide.html
  COMMAND ${CELLISP_NODE} ${PROJECT_SOURCE_DIR}/web/build.mjs ${CELLISP_WEB_PACKAGES}/node_modules
          $<TARGET_FILE:cellisp_web> ${PROJECT_SOURCE_DIR} ${CELLISP_PLAYGROUND}
  DEPENDS cellisp_web ${CELLISP_WEB_PACKAGES}/node_modules/.package-lock.json web/build.mjs ${CELLISP_WEB_SOURCES}
          ${CELLISP_EXAMPLE_PROGRAMS} docs/LANGUAGE.md README.md
  COMMENT "Making the playground page"
  VERBATIM)
add_custom_target(cellisp_playground ALL DEPENDS ${CELLISP_PLAYGROUND}/index.html)
