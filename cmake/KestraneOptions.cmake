# Compile rules shared by every target of the project.
add_library(kestrane_options INTERFACE)
target_compile_features(kestrane_options INTERFACE cxx_std_20)
target_compile_options(kestrane_options INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(kestrane_options INTERFACE
  QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER)

option(KESTRANE_WERROR "Treat warnings as errors" OFF)
if(KESTRANE_WERROR)
  target_compile_options(kestrane_options INTERFACE -Werror)
endif()

option(KESTRANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KESTRANE_SANITIZE)
  target_compile_options(kestrane_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kestrane_options INTERFACE -fsanitize=address,undefined)
endif()

# libFuzzer targets (tests/fuzz, scripts/fuzz): every library is instrumented for
# coverage and built with AddressSanitizer and UndefinedBehaviorSanitizer.
option(KESTRANE_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(KESTRANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KESTRANE_FUZZ needs clang: libFuzzer is part of clang")
  endif()
  target_compile_options(kestrane_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kestrane_options INTERFACE -fsanitize=address,undefined)
  # Test seams that only the fuzz targets may use (EncryptionModule::Testing::SetKeyIterations).
  target_compile_definitions(kestrane_options INTERFACE KESTRANE_FUZZ)
endif()

# Maker's addresses: placeholders on a reserved domain; a release sets real ones.
set(KESTRANE_UPDATE_SERVER "https://www.kestrane.example" CACHE STRING
    "Update server: the version file is read at <server>/auto-update/kestrane/version.txt")
set(KESTRANE_WEBSITE "https://www.kestrane.example" CACHE STRING
    "Maker's web site (the about box's link); the download page is <site>/kestrane/")
set(KESTRANE_CONTACT_EMAIL "contact@kestrane.example" CACHE STRING "Maker's e-mail address")
set(KESTRANE_PAYPAL_DONATE_URL "https://paypal.kestrane.example/donate/?hosted_button_id=KESTRANE" CACHE STRING
    "PayPal's hosted page of the maker's donation button (payment by PayPal or card)")
set(KESTRANE_PAYPALME_URL "https://paypalme.kestrane.example/kestrane" CACHE STRING
    "Maker's PayPal.Me page; the amount 10, country FR and locale fr_FR are appended")
set(KESTRANE_BUNDLE_ID "example.kestrane.Kestrane" CACHE STRING
    "Reverse-DNS identifier of the macOS bundle; the settings' domain is derived from it")

configure_file(${CMAKE_CURRENT_LIST_DIR}/KestraneConfig.h.in ${CMAKE_BINARY_DIR}/generated/KestraneConfig.h @ONLY)
target_include_directories(kestrane_options INTERFACE ${CMAKE_BINARY_DIR}/generated)
