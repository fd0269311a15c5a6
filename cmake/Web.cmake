# The browser build, configured through emcmake in its own build directory: the engine, the game
# and the app's scene assembly compiled to WebAssembly with the web platform and backend, and the
# site around them in <build>/site. Only what the browser needs is built here: the folders every
# build shares (engine, game, the simulated network, the GLES renderer, the mixer) and the web's
# own are taken whole, as the desktop build takes its folders; from src/app and src/platform/desktop,
# which are mostly the desktop's, only the files named below.

# Content errors, JSON errors and a routine's logged exception are all thrown: without this
# emscripten turns every throw into an abort.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The coroutine compatibility header uses clang 14's experimental names on purpose.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The JSON library is header-only; its folder alone goes on the include path, since /usr/include
# itself would bring the host's C library headers in.
find_path(ROLLPAINT_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(json_include "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${json_include}")
file(CREATE_LINK "${ROLLPAINT_JSON_INCLUDE}/nlohmann" "${json_include}/nlohmann" SYMBOLIC)

function(rollpaint_web_library name)
    set(sources)
    foreach(dir ${ARGN})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND sources ${found})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src" "${json_include}")
endfunction()

rollpaint_web_library(engine src/engine)
rollpaint_web_library(game src/game)
target_link_libraries(game PUBLIC engine)
rollpaint_web_library(platform_simulated src/platform/simulated)
target_link_libraries(platform_simulated PUBLIC engine)
# The desktop device's random numbers, clock, culture and link check are the browser's too; it is
# given the browser's language, and a new tab is the link opener (platform/web defines it).
add_library(platform_web STATIC
    "${CMAKE_SOURCE_DIR}/src/platform/desktop/DesktopDevice.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/desktop/SystemLanguage.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/desktop/WebUrl.cpp")
file(GLOB_RECURSE web_platform_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp")
target_sources(platform_web PRIVATE ${web_platform_sources})
target_include_directories(platform_web PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_include_directories(platform_web PRIVATE "${json_include}")
target_link_libraries(platform_web PUBLIC engine)

rollpaint_web_library(backend_gles src/backends/gles)
target_link_libraries(backend_gles PUBLIC engine)
rollpaint_web_library(backend_mix src/backends/mix)
target_link_libraries(backend_mix PUBLIC engine)
rollpaint_web_library(backend_web src/backends/web)
target_link_libraries(backend_web PUBLIC engine backend_gles backend_mix)

# The app's scene assembly, session and trace, named one by one: src/app also holds the desktop's
# command line, run loop, scripts and stores, and a file added there is the desktop's unless it is
# listed here.
set(app_sources)
foreach(name AdOverlay ConsoleLog ContentLoader ContentReader GameSession ObjectLoader SceneBuilder
             TraceOutput TracingAnalytics TracingDevice TracingPrefs)
    list(APPEND app_sources "${CMAKE_SOURCE_DIR}/src/app/${name}.cpp")
endforeach()
add_library(app STATIC ${app_sources})
target_include_directories(app PUBLIC "${CMAKE_SOURCE_DIR}/src" "${json_include}")
target_link_libraries(app PUBLIC game platform_simulated)

set(site "${CMAKE_BINARY_DIR}/site")
add_executable(rollpaint "${CMAKE_SOURCE_DIR}/src/app/web/WebMain.cpp")
target_link_libraries(rollpaint PRIVATE app platform_web backend_web)
set_target_properties(rollpaint PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${site}")
target_link_options(rollpaint PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    "--preload-file=${CMAKE_SOURCE_DIR}/assets/scene.json@/assets/scene.json")
set_property(TARGET rollpaint APPEND PROPERTY LINK_DEPENDS
    "${CMAKE_SOURCE_DIR}/assets/scene.json")
# The desktop's sounds, each replaced by the browser's own copy where assets/web/sounds has one
# (the same sound in fewer bytes to download).
file(GLOB sounds CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/sounds/*.wav")
file(GLOB web_sounds CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/web/sounds/*.wav")
foreach(sound ${sounds})
    get_filename_component(name "${sound}" NAME)
    if("${CMAKE_SOURCE_DIR}/assets/web/sounds/${name}" IN_LIST web_sounds)
        set(sound "${CMAKE_SOURCE_DIR}/assets/web/sounds/${name}")
    endif()
    target_link_options(rollpaint PRIVATE "--preload-file=${sound}@/assets/sounds/${name}")
    set_property(TARGET rollpaint APPEND PROPERTY LINK_DEPENDS "${sound}")
endforeach()

# The pages around the program: the page, the manifest and icons, and the service worker, whose
# cache name is the build's own so a new build replaces the old one. Written again whenever the
# program or any of them changes.
file(GLOB site_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/web/site/*")
file(GLOB icons CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/icons/*")
add_custom_command(OUTPUT "${site}/sw.js"
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DSOURCES=${CMAKE_SOURCE_DIR}/src/app/web/site
            -DICONS=${CMAKE_SOURCE_DIR}/assets/icons -P ${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake
    DEPENDS rollpaint ${site_sources} ${icons} "${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake"
    VERBATIM)
add_custom_target(site ALL DEPENDS "${site}/sw.js")
