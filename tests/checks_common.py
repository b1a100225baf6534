"""What the end-to-end checks in Python share: a country file's bytes, and the failures found."""

failures = []


def fail(case, what):
    failures.append(f"{case}: {what}")


def group(name, population, area):
    return b"<riik>\n<nimi>" + name + b"</nimi>\n<rahvaarv>" + population + b"</rahvaarv>\n<pindala>" + area + \
        b"</pindala>\n</riik>\n"


def country_file(groups):
    return b"<riigid>\n" + b"".join(group(*g) for g in groups) + b"</riigid>\n"
