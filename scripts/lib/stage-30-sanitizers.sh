# The whole POSIX suite under AddressSanitizer with UndefinedBehaviorSanitizer (leaks included),
# and the concurrency test under ThreadSanitizer, each built from clean.
add_stage asan "POSIX suite under AddressSanitizer and UndefinedBehaviorSanitizer"
add_stage tsan "concurrency test under ThreadSanitizer"
stage_packages asan libasan8 libubsan1
stage_packages tsan libtsan2

stage_asan() {
    need_packages asan || return
    run_preset asan
}

stage_tsan() {
    need_packages tsan || return
    run_preset tsan
}
