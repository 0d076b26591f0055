# libFuzzer and the sanitizers: FUZZ_FLAGS for the code a target reaches, FUZZ_PROGRAM_FLAGS and
# FUZZ_PROGRAM_LINK_FLAGS for the target's own program.
set(FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
set(FUZZ_PROGRAM_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
set(FUZZ_PROGRAM_LINK_FLAGS -fsanitize=fuzzer,address,undefined)
