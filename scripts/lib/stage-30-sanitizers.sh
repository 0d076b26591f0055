# The whole POSIX suite under AddressSanitizer with UndefinedBehaviorSanitizer (leaks included),
# and the concurrency test under ThreadSanitizer, each built from clean.
add_stage asan "POSIX suite under AddressSanitizer and UndefinedBehaviorSanitizer"
add_stage tsan "concurrency test under ThreadSanitizer"

stage_asan() {
    need_packages libasan8 libubsan1 || return
    run_preset asan
}

stage_tsan() {
    need_packages libtsan2 || return
    run_preset tsan
}
