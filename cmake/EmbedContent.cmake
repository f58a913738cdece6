# Writes OUT, a C++ source holding every *.json file below DIR as text, so the
# runner can play its shipped content without a content folder.
# Run as: cmake -DDIR=<content dir> -DOUT=<file.cpp> -P EmbedContent.cmake
file(GLOB_RECURSE files RELATIVE ${DIR} ${DIR}/*.json)
list(SORT files)
set(body "// Generated from the content folder; do not edit.\n#include \"apps/runner/embedded_content.h\"\n\nnamespace runner {\nstd::vector<engine::ContentFile> EmbeddedContent() {\n  return {\n")
foreach(f ${files})
  file(READ ${DIR}/${f} text)
  string(FIND "${text}" ")embedded\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${f} contains the embedding delimiter")
  endif()
  string(APPEND body "      {\"${f}\", R\"embedded(${text})embedded\"},\n")
endforeach()
string(APPEND body "  };\n}\n}  // namespace runner\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
