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
