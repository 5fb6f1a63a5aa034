#!/bin/sh
# Remakes the seeds of the certificate and private-key fuzzers, and the root the certificate
# fuzzer trusts. The certificates are valid until the year 9966, so the seeds never go stale;
# the root's private key is thrown away.
#
# Seed layouts: certificate: a mode byte (1), a length byte, the host name, the DER certificate;
# private key: a mode byte (1) and the DER key.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
exec 3>&2 2>/dev/null
days=2900000

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days $days \
  -subj '/CN=setupsmith fuzz root' -addext 'basicConstraints=critical,CA:TRUE' \
  -addext 'keyUsage=critical,keyCertSign,cRLSign' -keyout ca.key -out ca.pem
cp ca.pem "$here/certificate_roots.pem"

# leaf NAME HOST EXTENSIONS...: a certificate issued by the root, as a seed for HOST.
leaf() {
  name=$1 host=$2
  shift 2
  printf '%s\n' "$@" > "$name.ext"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=$host" \
    -keyout "$name.key" -out "$name.csr"
  openssl x509 -req -days $days -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial \
    -extfile "$name.ext" -outform DER -out "$name.der"
  seed certificate "$name" "$host" "$name.der"
}

# seed FUZZER NAME HOST FILE: the seed file for a host name and a DER file.
seed() {
  out="$here/corpus/$1/$2"
  mkdir -p "$here/corpus/$1"
  printf '\001' > "$out"
  if [ "$1" = certificate ]; then
    printf "\\$(printf %03o ${#3})" >> "$out"
    printf '%s' "$3" >> "$out"
  fi
  cat "$4" >> "$out"
}

leaf server ctl.example.com 'subjectAltName=DNS:ctl.example.com' \
  'extendedKeyUsage=serverAuth' 'basicConstraints=CA:FALSE'
leaf wildcard ctl.example.com 'subjectAltName=DNS:*.example.com,DNS:other.example.org'
leaf wildcard_base example.com 'subjectAltName=DNS:*.example.com'
leaf address 10.0.0.5 'subjectAltName=IP:10.0.0.5,IP:fd00::5'
leaf client_only ctl.example.com 'subjectAltName=DNS:ctl.example.com' \
  'extendedKeyUsage=clientAuth'
leaf critical ctl.example.com 'subjectAltName=DNS:ctl.example.com' \
  '1.3.6.1.4.1.55555.1=critical,DER:05:00'
leaf policy ctl.example.com 'subjectAltName=DNS:ctl.example.com' \
  'certificatePolicies=1.3.6.1.4.1.55555.2' 'policyConstraints=requireExplicitPolicy:0'
leaf mismatch ctl.example.com 'subjectAltName=DNS:other.example.com'
openssl x509 -in ca.pem -outform DER -out root.der
seed certificate root ctl.example.com root.der

# key NAME GENPKEY-OPTIONS...: a fresh key, as seeds NAME_pkcs8 and NAME_traditional (PKCS #1
# for RSA, SEC 1 for EC, none for the others).
key() {
  name=$1
  shift
  openssl genpkey "$@" -out "$name.pem"
  openssl pkcs8 -topk8 -nocrypt -in "$name.pem" -outform DER -out "$name.p8"
  seed private_key "${name}_pkcs8" "" "$name.p8"
  if openssl pkey -in "$name.pem" -traditional -outform DER -out "$name.trad" &&
    ! cmp -s "$name.p8" "$name.trad"; then
    seed private_key "${name}_traditional" "" "$name.trad"
  fi
}
key rsa -algorithm RSA -pkeyopt rsa_keygen_bits:1024
key p256 -algorithm EC -pkeyopt ec_paramgen_curve:P-256
key p384 -algorithm EC -pkeyopt ec_paramgen_curve:P-384
key secp256k1 -algorithm EC -pkeyopt ec_paramgen_curve:secp256k1
key ed25519 -algorithm ED25519
key x25519 -algorithm X25519
key ed448 -algorithm ED448
openssl ec -in p384.pem -param_enc explicit -outform DER -out explicit.der
seed private_key sec1_explicit_p384 "" explicit.der
openssl pkcs8 -topk8 -in p256.pem -v2 aes-128-cbc -passout pass:secret -outform DER \
  -out encrypted.der
seed private_key encrypted_pkcs8 "" encrypted.der

# The pasted answers themselves (mode byte 0): base64 of a PEM text.
{ printf '\000'; openssl x509 -inform DER -in server.der | base64 -w0; } \
  > "$here/corpus/certificate/server_answer"
{ printf '\000'; base64 -w0 p256.pem; } > "$here/corpus/private_key/p256_answer"
