# Every third-party library comes from a Debian package (scripts/install-deps).
# The library target links all of them through PLX_DEP_LIBS.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# Every library is linked as Debian ships it, shared: most of them read data of the files
# converted (fonts, images, compressed streams, encryption), and their security fixes reach
# glyphcat with the system's updates, without a rebuild.
find_package(Boost 1.74 REQUIRED COMPONENTS program_options filesystem thread)
# plx_shared_library(NAME MODULE) makes the target PkgConfig::NAME from the pkg-config
# module MODULE.
function(plx_shared_library name module)
    pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${module})
endfunction()
plx_shared_library(ZLIB zlib)
plx_shared_library(JPEG libjpeg)
plx_shared_library(PNG libpng16)
plx_shared_library(CRYPTO libcrypto)
plx_shared_library(FREETYPE freetype2)
plx_shared_library(FONTCONFIG fontconfig)
plx_shared_library(OPENJP2 libopenjp2)
plx_shared_library(TBB tbb)
plx_shared_library(EXEMPI exempi-2.0)
plx_shared_library(FRIBIDI fribidi)
plx_shared_library(XXHASH libxxhash)
plx_shared_library(JBIG2DEC jbig2dec)

# The LZMA SDK decoder is shipped as sources (lzma-dev) and compiled into the library.
set(LZMA_SDK_DIR /usr/include/lzma)
if(NOT EXISTS ${LZMA_SDK_DIR}/LzmaDec.c)
    message(FATAL_ERROR "LZMA SDK sources not found in ${LZMA_SDK_DIR}; run scripts/install-deps")
endif()
add_library(plx_lzmasdk STATIC ${LZMA_SDK_DIR}/LzmaDec.c ${LZMA_SDK_DIR}/LzmaEnc.c
            ${LZMA_SDK_DIR}/LzFind.c)
target_include_directories(plx_lzmasdk SYSTEM PUBLIC ${LZMA_SDK_DIR})
target_compile_definitions(plx_lzmasdk PUBLIC _7ZIP_ST)
set_target_properties(plx_lzmasdk PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(plx_lzmasdk PRIVATE -w)

set(PLX_DEP_LIBS
    PkgConfig::ZLIB PkgConfig::JPEG PkgConfig::PNG PkgConfig::CRYPTO
    Boost::program_options Boost::filesystem Boost::thread
    PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::OPENJP2 PkgConfig::TBB
    PkgConfig::EXEMPI PkgConfig::XXHASH PkgConfig::JBIG2DEC PkgConfig::FRIBIDI plx_lzmasdk)
