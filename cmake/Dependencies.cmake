# Every library of the stack is found here once, so a missing package fails the
# configure step with its name instead of a later link error.
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Widgets Network Xml PrintSupport Concurrent Svg Charts Pdf PdfWidgets
  Multimedia TextToSpeech DBus Test)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Qt6Keychain REQUIRED)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
# Sentence and word segments, the regular expressions whose bounds QRegularExpression lacks, and
# compact counts ("12K") in the author's locale.
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)
# SHA-256 of imported assets: libcrypto hashes about twice as fast as QCryptographicHash on CPUs
# without SHA extensions, and a large import takes three digests.
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# Markdown import: md4c, the CommonMark parser Qt itself wraps, driven directly (libmd4c-dev).
pkg_check_modules(MD4C REQUIRED IMPORTED_TARGET md4c)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
pkg_check_modules(ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)

find_path(CLD2_INCLUDE_DIR cld2/public/compact_lang_det.h)
find_library(CLD2_LIBRARY cld2)
if(NOT CLD2_INCLUDE_DIR OR NOT CLD2_LIBRARY)
  message(FATAL_ERROR "CLD2 not found (Debian package libcld2-dev)")
endif()
add_library(Mirefell::cld2 UNKNOWN IMPORTED)
set_target_properties(Mirefell::cld2 PROPERTIES
  IMPORTED_LOCATION "${CLD2_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${CLD2_INCLUDE_DIR}")

qcoro_enable_coroutines()
