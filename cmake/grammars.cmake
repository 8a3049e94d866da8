# The parser core and the grammars, compiled from the sources of the pinned npm packages
# (scripts/setup installs them into node_modules), and the highlight query texts embedded as
# byte arrays, so the binary needs no package folder at run time.
#
# These are other people's sources: our warnings, and -Werror, are not applied to them.

set(OVIX_NODE_MODULES ${PROJECT_SOURCE_DIR}/node_modules)
if(NOT EXISTS ${OVIX_NODE_MODULES}/tree-sitter/vendor/tree-sitter/lib/src/lib.c)
  message(FATAL_ERROR "The grammar packages are not installed (no node_modules/tree-sitter): "
                      "run scripts/setup first")
endif()

set(OVIX_TS_LIB ${OVIX_NODE_MODULES}/tree-sitter/vendor/tree-sitter/lib)
add_library(ovix_ts_core OBJECT ${OVIX_TS_LIB}/src/lib.c)
set_target_properties(ovix_ts_core PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_include_directories(ovix_ts_core PRIVATE ${OVIX_TS_LIB}/include ${OVIX_TS_LIB}/src)
# Without these the endian helpers (le16toh and friends) are undeclared under strict C11.
target_compile_definitions(ovix_ts_core PRIVATE _POSIX_C_SOURCE=200112L _DEFAULT_SOURCE)
# The sanitizer (test) build checks our code, not the grammars: the parser core and the grammars,
# most of every binary's code and data, are built without sanitizers or debug information, and
# optimised, so the test binaries stay small and highlighting tests run at a useful speed.
set(OVIX_THIRD_PARTY_OPTIONS)
if(OVIX_SANITIZE)
  set(OVIX_THIRD_PARTY_OPTIONS -fno-sanitize=all -g0 -O1)
endif()
target_compile_options(ovix_ts_core PRIVATE ${OVIX_THIRD_PARTY_OPTIONS})

# One object library per grammar, with only its own src folder on the include path: every
# grammar ships its own tree_sitter/parser.h and the copies differ.
set(OVIX_GRAMMARS
  rust        tree-sitter-rust/src
  typescript  tree-sitter-typescript/typescript/src
  tsx         tree-sitter-typescript/tsx/src
  javascript  tree-sitter-javascript/src
  groovy      tree-sitter-groovy/src
  cpp         tree-sitter-cpp/src
  markdown    @tree-sitter-grammars/tree-sitter-markdown/tree-sitter-markdown/src
  markdown_inline @tree-sitter-grammars/tree-sitter-markdown/tree-sitter-markdown-inline/src
  toml        @tree-sitter-grammars/tree-sitter-toml/src
  json        tree-sitter-json/src
  yaml        @tree-sitter-grammars/tree-sitter-yaml/src
  python      tree-sitter-python/src
  html        tree-sitter-html/src
  xml         @tree-sitter-grammars/tree-sitter-xml/xml/src
  powershell  tree-sitter-powershell/src
  bash        tree-sitter-bash/src
  css         tree-sitter-css/src
  scss        tree-sitter-scss/src)
set(OVIX_GRAMMAR_OBJECTS $<TARGET_OBJECTS:ovix_ts_core>)
while(OVIX_GRAMMARS)
  list(POP_FRONT OVIX_GRAMMARS grammar dir)
  set(dir ${OVIX_NODE_MODULES}/${dir})
  set(sources ${dir}/parser.c)
  if(EXISTS ${dir}/scanner.c)
    list(APPEND sources ${dir}/scanner.c)
  endif()
  add_library(ovix_grammar_${grammar} OBJECT ${sources})
  set_target_properties(ovix_grammar_${grammar} PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
  target_include_directories(ovix_grammar_${grammar} PRIVATE ${dir})
  target_compile_options(ovix_grammar_${grammar} PRIVATE ${OVIX_THIRD_PARTY_OPTIONS})
  list(APPEND OVIX_GRAMMAR_OBJECTS $<TARGET_OBJECTS:ovix_grammar_${grammar}>)
endwhile()

# The highlight query texts, published and ours, in the order of `EmbeddedQuery`
# (src/diff/syntax/embedded_queries.hpp); the generated source checks the order when compiled.
set(OVIX_QUERY_FILES
  Rust              node_modules/tree-sitter-rust/queries/highlights.scm
  JavaScript        node_modules/tree-sitter-javascript/queries/highlights.scm
  TypeScript        node_modules/tree-sitter-typescript/queries/highlights.scm
  Java              node_modules/tree-sitter-java/queries/highlights.scm
  C                 node_modules/tree-sitter-c/queries/highlights.scm
  Cpp               node_modules/tree-sitter-cpp/queries/highlights.scm
  MarkdownBlock     node_modules/@tree-sitter-grammars/tree-sitter-markdown/tree-sitter-markdown/queries/highlights.scm
  MarkdownInline    node_modules/@tree-sitter-grammars/tree-sitter-markdown/tree-sitter-markdown-inline/queries/highlights.scm
  Toml              node_modules/@tree-sitter-grammars/tree-sitter-toml/queries/highlights.scm
  Json              node_modules/tree-sitter-json/queries/highlights.scm
  Yaml              node_modules/@tree-sitter-grammars/tree-sitter-yaml/queries/highlights.scm
  Python            node_modules/tree-sitter-python/queries/highlights.scm
  Html              node_modules/tree-sitter-html/queries/highlights.scm
  Xml               node_modules/@tree-sitter-grammars/tree-sitter-xml/queries/xml/highlights.scm
  Powershell        node_modules/tree-sitter-powershell/queries/highlights.scm
  Bash              node_modules/tree-sitter-bash/queries/highlights.scm
  Css               node_modules/tree-sitter-css/queries/highlights.scm
  Scss              node_modules/tree-sitter-scss/queries/highlights.scm
  OurMarkdownBlock  queries/markdown_block.scm
  OurMarkdownInline queries/markdown_inline.scm
  OurEnv            queries/env.scm
  OurGroovy         queries/groovy.scm)
set(OVIX_QUERY_MANIFEST ${CMAKE_BINARY_DIR}/generated/query_manifest.txt)
set(OVIX_QUERY_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_queries.cpp)
set(manifest "")
set(query_paths "")
set(files ${OVIX_QUERY_FILES})
while(files)
  list(POP_FRONT files name path)
  string(APPEND manifest "${name} ${PROJECT_SOURCE_DIR}/${path}\n")
  list(APPEND query_paths ${PROJECT_SOURCE_DIR}/${path})
endwhile()
file(CONFIGURE OUTPUT ${OVIX_QUERY_MANIFEST} CONTENT "${manifest}")
add_custom_command(
  OUTPUT ${OVIX_QUERY_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${OVIX_QUERY_MANIFEST} -DOUTPUT=${OVIX_QUERY_SOURCE}
          -P ${PROJECT_SOURCE_DIR}/cmake/embed_queries.cmake
  DEPENDS ${query_paths} ${OVIX_QUERY_MANIFEST} ${PROJECT_SOURCE_DIR}/cmake/embed_queries.cmake
  COMMENT "Embedding the highlight queries"
  VERBATIM)
