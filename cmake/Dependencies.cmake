# Every third-party library comes from a Debian package (scripts/install-deps).
# The library target links all of them through PLX_DEP_LIBS.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
# Boost is linked from its static archives (see PLX_STATIC_LIBS below).
set(Boost_USE_STATIC_LIBS ON)
find_package(Boost 1.74 REQUIRED COMPONENTS program_options filesystem thread system regex
             date_time)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(TBB REQUIRED IMPORTED_TARGET tbb)
pkg_check_modules(EXEMPI REQUIRED IMPORTED_TARGET exempi-2.0)
pkg_check_modules(FRIBIDI REQUIRED fribidi)
find_library(XXHASH_LIB xxhash REQUIRED)
find_path(XXHASH_INCLUDE xxhash.h REQUIRED)
find_library(JBIG2DEC_LIB jbig2dec REQUIRED)
find_path(JBIG2DEC_INCLUDE jbig2.h REQUIRED)

# Libraries of which Debian also ships the static archive are linked from it, so that a
# program starts without loading and relocating them: the shared Boost.Regex (which loads
# the ICU libraries), OpenSSL and exempi took most of the time glyphcat needs for a small
# file, and the loader's symbol lookups for fontconfig, FreeType and the libraries they
# load were a third of the instructions of a one-page file.
# plx_static_library(NAME ARCHIVE INCLUDE_DIRS DEPENDENCIES...) makes the target
# plx_static::NAME.
function(plx_static_library name archive includes)
    find_library(PLX_STATIC_${name}_ARCHIVE NAMES ${archive} REQUIRED)
    add_library(plx_static::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(plx_static::${name} PROPERTIES
        IMPORTED_LOCATION ${PLX_STATIC_${name}_ARCHIVE}
        INTERFACE_INCLUDE_DIRECTORIES "${includes}"
        INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
plx_static_library(z libz.a "${ZLIB_INCLUDE_DIRS}")
plx_static_library(png libpng16.a "${PNG_INCLUDE_DIRS}" plx_static::z m)
plx_static_library(brotlicommon libbrotlicommon.a "")
plx_static_library(brotlidec libbrotlidec.a "" plx_static::brotlicommon)
plx_static_library(freetype libfreetype.a "${FREETYPE_INCLUDE_DIRS}" plx_static::png
                   plx_static::z plx_static::brotlidec m)
plx_static_library(crypto libcrypto.a "${OPENSSL_INCLUDE_DIR}" ${CMAKE_DL_LIBS} Threads::Threads)
plx_static_library(jpeg libjpeg.a "${JPEG_INCLUDE_DIRS}")
plx_static_library(openjp2 libopenjp2.a "${OPENJP2_INCLUDE_DIRS}" m)
plx_static_library(expat libexpat.a "")
plx_static_library(fontconfig libfontconfig.a "${FONTCONFIG_INCLUDE_DIRS}"
                   plx_static::freetype plx_static::expat plx_static::z m)
plx_static_library(exempi libexempi.a "${EXEMPI_INCLUDE_DIRS}" plx_static::expat plx_static::z
                   ${CMAKE_DL_LIBS})
plx_static_library(xxhash libxxhash.a "${XXHASH_INCLUDE}")
plx_static_library(jbig2dec libjbig2dec.a "${JBIG2DEC_INCLUDE}")
plx_static_library(fribidi libfribidi.a "${FRIBIDI_INCLUDE_DIRS}")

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
    plx_static::z plx_static::jpeg plx_static::png plx_static::crypto
    Boost::program_options Boost::filesystem Boost::thread Boost::system Boost::regex
    Boost::date_time
    plx_static::freetype plx_static::fontconfig plx_static::openjp2 PkgConfig::TBB plx_static::exempi
    plx_static::xxhash plx_static::jbig2dec plx_static::fribidi plx_lzmasdk)
set(PLX_DEP_INCLUDES ${XXHASH_INCLUDE} ${JBIG2DEC_INCLUDE})
