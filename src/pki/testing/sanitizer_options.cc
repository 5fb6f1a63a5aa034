// Options of the sanitizers for the pki tests, read by their runtime at start-up; a build without
// sanitizers never calls them.
//
// OpenSSL 3.0 loses the decoded policyConstraints extension of a certificate that has no
// certificatePolicies extension (42 bytes per verification), and the tests verify such a
// certificate on purpose. The suppression names the OpenSSL call the leak happens under; the leak
// checker sees that call only with full stacks, as OpenSSL is built without frame pointers.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" const char* __lsan_default_suppressions() { return "leak:X509_policy_check\n"; }
