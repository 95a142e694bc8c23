# Writes the page's service worker from its template: the files it keeps, and a version that is
# a digest of their contents, so that any change to any of them makes a new worker and cache.
#   cmake -DTEMPLATE=... -DOUTPUT=... -DDIR=... -DFILES="a;b;c" -P service_worker.cmake
set(digests "")
set(quoted "\"./\"")
foreach(file ${FILES})
  file(SHA256 ${DIR}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND quoted ", \"${file}\"")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILES ${quoted})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
