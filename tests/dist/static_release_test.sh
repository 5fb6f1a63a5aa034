#!/usr/bin/env bash
# The static release: built in its own tree, the program needs no shared library but the C
# library, its loader and the vDSO, and still takes its trusted roots from the host when it
# runs, not from the machine that built it.
#   static_release_test.sh WRITE_TEST_PKI SOURCE_DIR BUILD_DIR  builds the release in BUILD_DIR
#   static_release_test.sh WRITE_TEST_PKI --program PROGRAM     checks a release already built
# WRITE_TEST_PKI is the program that writes the test certificates (tests/support).
source "$(dirname "$0")/lib.sh"

write_test_pki=$(realpath "$1")
shift

if [[ $1 == --program ]]; then
  program=$(realpath "$2")
else
  source_dir=$1
  build=$2
  # The outer make's jobserver does not reach through ctest; the inner build brings its own.
  unset MAKEFLAGS MFLAGS MAKELEVEL
  if ! cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
         -DSETUPSMITH_STATIC_RELEASE=ON > "$scratch/build.log" 2>&1 ||
     ! cmake --build "$build" --target setupsmith -j2 >> "$scratch/build.log" 2>&1; then
    tail -30 "$scratch/build.log" >&2
    fail "building the static release"
    finish
  fi
  program=$build/setupsmith
fi

libraries=$(ldd "$program" | awk '{ print $1 }' | sed 's|.*/||' | sort | tr '\n' ' ')
expect_eq "shared libraries" "$libraries" "ld-linux-x86-64.so.2 libc.so.6 linux-vdso.so.1 "
expect_eq "static release" "$("$program" version)" "Setupsmith-v$version"

# The default places of the trusted roots built into the program's OpenSSL are the host's.
openssl_dir=$(openssl version -d | cut -d'"' -f2)
for default in "$openssl_dir/certs" "$openssl_dir/cert.pem"; do
  grep -qaF "$default" "$program" || fail "the program's OpenSSL does not look in $default"
done

# An air-gapped interview with an own certificate, run twice with the same answers: the roots
# named by SSL_CERT_FILE at run time decide whether the certificate is accepted.
cd "$scratch"
fqdn=ctl.airgap.example
"$write_test_pki" "$scratch" "$fqdn" || fail "writing the test certificates"
certificate=$(base64 -w0 leaf.pem)
printf '%s\n' "$fqdn" yes no S no "$certificate" "$(base64 -w0 leaf.key)" no > answers
mkdir empty

run() {  # run ROOTS OUTPUT: the interview trusting ROOTS.pem; prints the exit status
  SSL_CERT_FILE=$scratch/$1.pem SSL_CERT_DIR=$scratch/empty "$program" baremetal -o "$2/" \
    < answers > "$2.log" 2>&1
  echo $?
}
expect_eq "exit status trusting the certificate's root" "$(run root trusted)" 0
document=$(ls trusted/config-*.yaml 2> /dev/null)
if [[ -f $document ]]; then
  expect_contains "document" "$(cat "$document")" "$certificate"
else
  fail "no document: $(cat trusted.log)"
fi
expect_eq "exit status trusting another root" "$(run stranger untrusted)" 2
expect_contains "refusal" "$(cat untrusted.log)" "unknown authority"
[[ -z $(ls untrusted 2> /dev/null) ]] || fail "a document was written without the answers"

finish
