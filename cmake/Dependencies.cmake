# Every third-party library comes from a Debian package (scripts/install-deps).
# The library target links all of them through PLX_DEP_LIBS.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Boost 1.74 REQUIRED COMPONENTS program_options filesystem thread system regex
             date_time)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(TBB REQUIRED IMPORTED_TARGET tbb)
pkg_check_modules(EXEMPI REQUIRED IMPORTED_TARGET exempi-2.0)
pkg_check_modules(LEPTONICA REQUIRED IMPORTED_TARGET lept)
find_library(XXHASH_LIB xxhash REQUIRED)
find_path(XXHASH_INCLUDE xxhash.h REQUIRED)
find_library(JBIG2DEC_LIB jbig2dec REQUIRED)
find_path(JBIG2DEC_INCLUDE jbig2.h REQUIRED)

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
    ZLIB::ZLIB JPEG::JPEG PNG::PNG OpenSSL::Crypto
    Boost::program_options Boost::filesystem Boost::thread Boost::system Boost::regex
    Boost::date_time
    PkgConfig::FREETYPE PkgConfig::HARFBUZZ PkgConfig::FONTCONFIG PkgConfig::OPENJP2
    PkgConfig::TBB PkgConfig::EXEMPI PkgConfig::LEPTONICA
    ${XXHASH_LIB} ${JBIG2DEC_LIB} plx_lzmasdk)
set(PLX_DEP_INCLUDES ${XXHASH_INCLUDE} ${JBIG2DEC_INCLUDE})
