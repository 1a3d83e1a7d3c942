// Keys and certificates made at test time, for the tests of the certificate
// layer and of the signing tool: a CA, people with e-mail addresses, expired
// and weak ones, and the files the openssl command-line tool takes.
#pragma once

#include "Certificates.h"

#include <string>

struct TTestIdentitySpec {
    TTestIdentitySpec(std::string ACommonName, std::string AEmail, int ABits = 2048, int ANotBeforeDays = -1,
                      int ANotAfterDays = 365, bool AIsCA = false, std::string APassphrase = {})
        : CommonName(std::move(ACommonName)), Email(std::move(AEmail)), Bits(ABits), NotBeforeDays(ANotBeforeDays),
          NotAfterDays(ANotAfterDays), IsCA(AIsCA), Passphrase(std::move(APassphrase))
    {
    }
    std::string CommonName;
    std::string Email;      // empty: a certificate without e-mail address
    int Bits;               // RSA key size
    int NotBeforeDays;      // relative to now
    int NotAfterDays;
    bool IsCA;
    std::string Passphrase; // of the PKCS #12 file; empty: none
};

struct TTestIdentity {
    TCertificate Certificate;
    std::string CertificatePem;
    std::string KeyPem; // unencrypted
    TCryptBytes Pfx;    // PKCS #12 with the certificate and its key
};

// Self-signed when Issuer is null, else signed by Issuer's key.
TTestIdentity MakeTestIdentity(const TTestIdentitySpec& Spec, const TTestIdentity* Issuer = nullptr);

// Writes Text or Bytes as the whole file.
void WriteTestFile(const std::string& FileName, const std::string& Text);
void WriteTestFile(const std::string& FileName, const TCryptBytes& Bytes);
TCryptBytes ReadTestFile(const std::string& FileName);

#include "ScopedEnv.h"
#include "TempFolder.h"

// Points the user's data folder (and so the certificate stores) at a fresh
// temporary folder for the life of one test, and forgets unlocked keys.
class TTestUserData {
public:
    TTestUserData();
    ~TTestUserData();
    const TTempFolder& Folder() const { return FFolder; }

private:
    TTempFolder FFolder;
    TScopedEnv FEnv;
};
