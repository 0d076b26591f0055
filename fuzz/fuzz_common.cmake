# What the library's fuzz targets and the tool's share: FUZZ_INPUTS, the seeds and past crashes
# every target replays; for libFuzzer and the sanitizers, FUZZ_FLAGS for the code a target
# reaches, FUZZ_PROGRAM_FLAGS and FUZZ_PROGRAM_LINK_FLAGS for the target's own program.
set(FUZZ_INPUTS ${CMAKE_CURRENT_LIST_DIR}/corpus ${CMAKE_CURRENT_LIST_DIR}/crashes)
set(FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
set(FUZZ_PROGRAM_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
set(FUZZ_PROGRAM_LINK_FLAGS -fsanitize=fuzzer,address,undefined)
