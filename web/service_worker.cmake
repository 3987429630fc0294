# Writes the site's service worker: the list of every file of the site (FILES,
# in the folder SITE), and a cache version that changes whenever any of them
# changes.
set(files ${FILES})
list(SORT files)
set(contents "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND contents "${name} ${hash}\n")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 KORVANEX_CACHE_VERSION)
list(TRANSFORM files PREPEND "  './")
list(TRANSFORM files APPEND "',")
list(JOIN files "\n" KORVANEX_SITE_FILES)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
