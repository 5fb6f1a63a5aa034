#!/usr/bin/env bash
# The release file: a hardened, stripped program named for its version and architecture, beside
# its SHA-256 sum and the licence texts of the libraries linked into it. It needs no shared
# library outside the C library's family, and still takes its trusted roots from the host when
# it runs, not from the machine that built it.
#   release_file_test.sh WRITE_TEST_PKI RELEASE_FILE
# WRITE_TEST_PKI is the program that writes the test certificates (tests/support).
source "$(dirname "$0")/lib.sh"

write_test_pki=$(realpath "$1")
program=$(realpath "$2")
[[ -x $program ]] || { fail "no release file at $2"; finish; }

expect_eq "file name" "$(basename "$program")" "setupsmith-$version-linux-$(uname -m)"
expect_eq "release file" "$("$program" version)" "Setupsmith-v$version"
expect_hardened_program "the release file" "$program"
file "$program" | grep -q ', stripped' || fail "the release file is not stripped"

# The sum file names the release file as sha256sum -c expects, beside it.
sums=$(cd "$(dirname "$program")" &&
  sha256sum --check --strict "$(basename "$program").sha256" 2>&1) || fail "sha256sum: $sums"

# Every shared library it loads belongs to the C library (the package libc6); the C++ runtime,
# OpenSSL, utf8proc and libyaml are linked in.
while read -r name path; do
  [[ $name == linux-vdso.so.* ]] && continue
  owner=$(package_owning "$path")
  [[ $owner == libc6 ]] || fail "the release file loads $name ($path) from '${owner:-no package}'"
done < <(ldd "$program" | awk '$2 == "=>" { print $1, $3; next } { print $1, $1 }')

# The licence texts of what it carries.
for license in openssl libstdc++-and-libgcc utf8proc libyaml; do
  [[ -s $program-licenses/$license.copyright ]] || fail "no licence text $license beside it"
done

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
