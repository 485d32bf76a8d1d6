# The browser build, configured through emcmake by tools/web.sh. Same engine,
# game and app sources as the desktop, with the web backend in place of SDL
# and the browser's storage in place of SQLite.
set(WEB_SYSINC ${CMAKE_BINARY_DIR}/sysinc)
# Header-only libraries from the system, copied: the system include folder
# itself would bring glibc's headers along.
foreach(lib nlohmann fmt CLI stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "web build: /usr/include/${lib} is missing; run tools/setup.sh")
  endif()
  file(COPY /usr/include/${lib} DESTINATION ${WEB_SYSINC})
endforeach()

# PageHooks: what the page's tests ask the game.
set(WEB_SOURCES ${PLATFORM_SOURCES} ${GAME_SOURCES} ${APP_SOURCES} src/app/main.cpp web/PageHooks.cpp)
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/backend/sdl/.*")
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/SqliteSettingsStore\\.cpp$")
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/app/Balance\\.cpp$")  # runs processes of the program

add_executable(gridkeep ${WEB_SOURCES})
# clang 14 crashes splitting this file's routines above -O1.
set_source_files_properties(src/enemies/RockBedManager.cpp PROPERTIES COMPILE_OPTIONS -O1)
target_include_directories(gridkeep PRIVATE src)
target_include_directories(gridkeep SYSTEM PRIVATE src/platform/backend/web/shim ${WEB_SYSINC})
target_compile_definitions(gridkeep PRIVATE GRIDKEEP_VERSION="${PROJECT_VERSION}" FMT_HEADER_ONLY=1)
# Tail calls for the routines' symmetric transfer; exceptions caught as on the desktop.
set(WEB_FLAGS -mtail-call -fexceptions -msimd128 -msse2)
# clang 14 warns of its own coroutine spelling, and of constants gcc lets pass.
target_compile_options(gridkeep PRIVATE -Wno-deprecated-experimental-coroutine -Wno-unused-const-variable)
target_compile_options(gridkeep PRIVATE ${WEB_FLAGS})
target_link_options(gridkeep PRIVATE ${WEB_FLAGS}
  --closure=0
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,ccall
  -sINVOKE_RUN=0
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content")
set_target_properties(gridkeep PROPERTIES SUFFIX ".js")
# The page: copied beside the program.
file(GLOB WEB_PAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js
  ${CMAKE_SOURCE_DIR}/web/*.webmanifest ${CMAKE_SOURCE_DIR}/web/*.png ${CMAKE_SOURCE_DIR}/web/*.svg)
# A target of its own, run at every build: a page edited alone is copied too.
add_custom_target(gridkeep_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE} $<TARGET_FILE_DIR:gridkeep>
  # The home-screen icon is the samurai's portrait (tools/web.sh adds its PNG sizes).
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/content/sprites/heroes/samurai.svg
          $<TARGET_FILE_DIR:gridkeep>/icon.svg)

# The browser's settings store under node, with a stand-in localStorage (tests/web/store.test.mjs).
add_executable(gridkeep_store_check tests/web/StoreCheck.cpp src/platform/backend/web/WebSettingsStore.cpp
  src/platform/Settings.cpp src/platform/Log.cpp)
target_include_directories(gridkeep_store_check PRIVATE src)
target_include_directories(gridkeep_store_check SYSTEM PRIVATE src/platform/backend/web/shim ${WEB_SYSINC})
target_compile_definitions(gridkeep_store_check PRIVATE FMT_HEADER_ONLY=1)
target_compile_options(gridkeep_store_check PRIVATE ${WEB_FLAGS} -Wno-deprecated-experimental-coroutine)
target_link_options(gridkeep_store_check PRIVATE ${WEB_FLAGS} --closure=0 -sENVIRONMENT=node -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)
set_target_properties(gridkeep_store_check PROPERTIES SUFFIX ".cjs")
