// Under ThreadSanitizer only: reports from inside the GL driver's software rasterizer (Mesa
// llvmpipe), whose worker pool signals a frame's fence and the presenting thread destroys its
// mutex with a synchronisation the sanitizer cannot see. Every frame of those stacks is inside the
// driver or below SDL's present call.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
  return "race:swrast_dri.so\n";
}
#endif
