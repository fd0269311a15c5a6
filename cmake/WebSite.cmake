# Copies the site's own files next to the built program and stamps the service worker with a
# hash of everything it caches: any change to the build makes a new cache, and the old one goes.
file(COPY "${SOURCES}/" DESTINATION "${SITE}")
file(COPY "${ICONS}/" DESTINATION "${SITE}/icons")
set(stamp "")
foreach(name index.html rollpaint.js rollpaint.wasm rollpaint.data manifest.webmanifest)
    file(SHA256 "${SITE}/${name}" hash)
    string(APPEND stamp "${hash}")
endforeach()
string(SHA256 version "${stamp}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${SOURCES}/sw.js" worker)
string(REPLACE "@BUILD@" "${version}" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")
