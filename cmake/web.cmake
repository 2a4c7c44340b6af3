# The web build (`make web`, scripts/build-web.sh): the machine compiled to WebAssembly by
# emscripten, with the web frontend (src/shell/web) as its program: build-web/zorvik.js (the
# loader) and build-web/zorvik.wasm. libpng and zlib are compiled from Debian's source packages,
# unpacked by the script into ZORVIK_WEB_SOURCES, so the web decodes pictures as the desktop does.
# No pthreads and no shared memory: the page works from any static server without special
# headers.
enable_language(C)

set(ZORVIK_WEB_SOURCES "" CACHE PATH "The folder holding Debian's zlib and libpng sources")
file(GLOB zlib_dir LIST_DIRECTORIES true "${ZORVIK_WEB_SOURCES}/zlib-*")
file(GLOB png_dir LIST_DIRECTORIES true "${ZORVIK_WEB_SOURCES}/libpng1.6-*")
if(NOT zlib_dir OR NOT png_dir)
  message(FATAL_ERROR "ZORVIK_WEB_SOURCES (${ZORVIK_WEB_SOURCES}) lacks zlib-* or libpng1.6-*: "
    "scripts/build-web.sh unpacks them with apt-get source")
endif()

# Size first (build-web.sh configures MinSizeRel): the wasm and its loader are downloaded by
# every player.
set(web_flags -Os)

add_library(web_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c
  ${zlib_dir}/infback.c ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c
  ${zlib_dir}/trees.c ${zlib_dir}/uncompr.c ${zlib_dir}/zutil.c)
target_include_directories(web_zlib PUBLIC ${zlib_dir})
target_compile_options(web_zlib PRIVATE -w)

# libpng with its prebuilt configuration header.
set(png_config ${CMAKE_BINARY_DIR}/png-config)
configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt ${png_config}/pnglibconf.h COPYONLY)
add_library(web_png STATIC
  ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c
  ${png_dir}/pngpread.c ${png_dir}/pngread.c ${png_dir}/pngrio.c ${png_dir}/pngrtran.c
  ${png_dir}/pngrutil.c ${png_dir}/pngset.c ${png_dir}/pngtrans.c ${png_dir}/pngwio.c
  ${png_dir}/pngwrite.c ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
target_include_directories(web_png PUBLIC ${png_dir} ${png_config})
target_compile_definitions(web_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_POWERPC_VSX_OPT=0
  PNG_INTEL_SSE_OPT=0 PNG_MIPS_MSA_OPT=0)
target_compile_options(web_png PRIVATE -w)
target_link_libraries(web_png PUBLIC web_zlib)

# The machine, as the native build has it (the fatal errors of a run are C++ exceptions).
add_compile_options(-fexceptions
  "SHELL:-include ${CMAKE_SOURCE_DIR}/src/shell/web/compat.h")
add_link_options(-fexceptions)
file(GLOB ZORVIK_MACHINE_SOURCES CONFIGURE_DEPENDS
  src/vm/*.cpp src/heap/*.cpp src/natives/*.cpp src/graphics/*.cpp src/resources/*.cpp
  src/machine/*.cpp)
add_library(zorvik_machine STATIC ${ZORVIK_MACHINE_SOURCES})
target_include_directories(zorvik_machine PUBLIC src)
target_link_libraries(zorvik_machine PUBLIC web_png)

# The player: zorvik.js (a module factory, createZorvik) and zorvik.wasm.
add_executable(zorvik_web src/shell/web/web_player.cpp)
target_link_libraries(zorvik_web PRIVATE zorvik_machine)
set_target_properties(zorvik_web PROPERTIES OUTPUT_NAME zorvik SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(zorvik_web PRIVATE ${web_flags}
  -sMODULARIZE=1 -sEXPORT_NAME=createZorvik -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16777216 -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString,stringToUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free)

# The interpreter's benchmarks under node (make bench): the same machine, run to its end.
add_executable(zorvik_web_bench bench/web/web_bench.cpp)
target_link_libraries(zorvik_web_bench PRIVATE zorvik_machine)
set_target_properties(zorvik_web_bench PROPERTIES SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(zorvik_web_bench PRIVATE -O2 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
  -sNODERAWFS=1)
