#!/bin/bash
# Makes the certificates the TLS tests use, in DIR (created; nothing of it is ever committed):
#   ca.crt ca.key          the test CA          other-ca.crt other-ca.key  a second CA nobody trusts
#   server.crt/.key        127.0.0.1 and localhost, from the CA
#   read.crt operate.crt service.crt   clients with that Modbus role (OID 1.3.6.1.4.1.50316.802.1)
#   norole.crt             a client without a role      tworoles.crt  a client with the role twice
#   expired.crt            role read, expired           future.crt    role read, not valid yet
#   stranger.crt           role read, from the other CA
#   secret.key secret.pass the key of operate.crt under a passphrase, and that passphrase
# Every key is ECDSA P-256 and readable by its owner only (0600).
# Usage: make-test-pki.sh DIR
set -euo pipefail

dir=${1:?usage: make-test-pki.sh DIR}
mkdir -p "$dir"
cd "$dir"
umask 077

role_oid=1.3.6.1.4.1.50316.802.1

new_key() {
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null
    chmod 0600 "$1"
}

# A CA of its own: key, self-signed certificate and the database that `openssl ca` keeps.
new_ca() {
    local name=$1 subject=$2
    new_key "$name.key"
    openssl req -new -x509 -key "$name.key" -out "$name.crt" -days 3650 -subj "$subject" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
    mkdir -p "$name.db"
    : >"$name.db/index.txt"
    openssl rand -hex 8 >"$name.db/serial"
    cat >"$name.cnf" <<EOF
[ca]
default_ca = this
[this]
dir = $PWD/$name.db
database = \$dir/index.txt
serial = \$dir/serial
new_certs_dir = \$dir
certificate = $PWD/$name.crt
private_key = $PWD/$name.key
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
[anything]
commonName = supplied
organizationName = optional
EOF
}

# sign CA NAME SUBJECT EXTENSIONS [START END]: a key and a certificate NAME.crt with the extensions given.
sign() {
    local ca=$1 name=$2 subject=$3 extensions=$4
    local start=${5:-} end=${6:-}
    new_key "$name.key"
    openssl req -new -key "$name.key" -out "$name.csr" -subj "$subject"
    printf '[ext]\n%b\n' "$extensions" >"$name.ext"
    local dates=(-days 825)
    [[ -n $start ]] && dates=(-startdate "$start" -enddate "$end")
    openssl ca -batch -notext -config "$ca.cnf" -in "$name.csr" -out "$name.crt" -extfile "$name.ext" \
        -extensions ext "${dates[@]}" 2>/dev/null
    rm -f "$name.csr" "$name.ext"
}

client_ext='basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=clientAuth'
role() { printf '%s\n%s = ASN1:UTF8String:%s' "$client_ext" "$role_oid" "$1"; }

new_ca ca "/O=KORVANTE Test/CN=KMM Test CA"
new_ca other-ca "/O=Elsewhere/CN=Other CA"

sign ca server "/O=KORVANTE Test/CN=localhost" \
    'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost'
for name in read operate service; do
    sign ca "$name" "/O=KORVANTE Test/CN=$name client" "$(role "$name")"
done
sign ca norole "/O=KORVANTE Test/CN=client without role" "$client_ext"
# openssl keeps one extension per name, so the second role is made under a neighbouring OID and
# renamed in the DER afterwards: its signature no longer holds, which is fine for reading the roles.
sign ca tworoles "/O=KORVANTE Test/CN=client with two roles" \
    "$(role read)\n${role_oid%.1}.2 = ASN1:UTF8String:service"
openssl x509 -in tworoles.crt -outform DER | xxd -p | tr -d '\n' \
    | sed 's/2b0601040183890c862202/2b0601040183890c862201/' | xxd -r -p \
    | openssl x509 -inform DER -out tworoles.crt
sign ca expired "/O=KORVANTE Test/CN=expired client" "$(role read)" 20200101000000Z 20210101000000Z
sign ca future "/O=KORVANTE Test/CN=future client" "$(role read)" 20990101000000Z 20991231000000Z
sign other-ca stranger "/O=Elsewhere/CN=stranger" "$(role read)"

printf 'korvante-test\n' >secret.pass
openssl pkey -in operate.key -out secret.key -aes256 -passout file:secret.pass
chmod 0600 secret.key secret.pass

# A server and a client cannot both be satisfied by one file, so PEM bundles for socat: cert + key.
for name in server read operate service norole expired future stranger; do
    cat "$name.crt" "$name.key" >"$name.pem"
    chmod 0600 "$name.pem"
done
