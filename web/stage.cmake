# Lays out the page in OUT next to the WebAssembly the build wrote there: the
# page's files from web/page, the icon, files.json (the byte size of each
# file the loading bar waits for, and the build id) and sw.js with a build id made of the
# files' hashes, so that a new build replaces the offline copy.
#   cmake -DPAGE=web/page -DICON=apps/runner/install/runner.svg -DOUT=build-web/web -P web/stage.cmake
file(GLOB page_files ${PAGE}/*)
list(FILTER page_files EXCLUDE REGEX "\\.in$")
file(COPY ${page_files} DESTINATION ${OUT})
configure_file(${ICON} ${OUT}/icon.svg COPYONLY)

set(sizes)
set(hashes)
foreach(name runner.js runner.wasm runner.data index.html page.js style.css manifest.webmanifest icon.svg)
  if(NOT EXISTS ${OUT}/${name})
    message(FATAL_ERROR "${OUT}/${name} is missing")
  endif()
  file(SIZE ${OUT}/${name} size)
  file(SHA256 ${OUT}/${name} hash)
  list(APPEND sizes "\"${name}\": ${size}")
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 build_id "${hashes}")
string(SUBSTRING ${build_id} 0 16 BUILD_ID)
list(JOIN sizes ", " body)
file(WRITE ${OUT}/files.json "{\"build\": \"${BUILD_ID}\", ${body}}\n")
configure_file(${PAGE}/sw.js.in ${OUT}/sw.js @ONLY)
