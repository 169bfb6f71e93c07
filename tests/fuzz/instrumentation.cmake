# Instrumentation of a fuzzing build (RX_FUZZ=ON, clang only), included by the top level before
# any target exists: every library and program is built with libFuzzer's coverage hooks and with
# AddressSanitizer and UndefinedBehaviorSanitizer; the fuzz targets alone link libFuzzer itself
# (RX_FUZZ_LIBFUZZER, in tests/fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "RX_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang "
                      "-DCMAKE_CXX_COMPILER=clang++ (libFuzzer comes with libclang-rt-14-dev)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
# The sanitizer runtimes are shared, so that the project's shared libraries find them as the
# programs that load them do; they live in clang's own runtime directory.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                OUTPUT_VARIABLE RX_FUZZ_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
add_link_options(-fsanitize=address,undefined -shared-libsan -Wl,-rpath,${RX_FUZZ_RUNTIME_DIR})
# The fuzz targets link libFuzzer as an archive of their own: with -fsanitize=fuzzer the driver
# would name libstdc++ before the shared sanitizer runtime, which must come first.
set(RX_FUZZ_LIBFUZZER ${RX_FUZZ_RUNTIME_DIR}/libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a)
if(NOT EXISTS ${RX_FUZZ_LIBFUZZER})
  message(FATAL_ERROR "RX_FUZZ: no libFuzzer at ${RX_FUZZ_LIBFUZZER} (apt-get install libclang-rt-14-dev)")
endif()
