"""Writers for install archives: members of a name line, a size line and data."""


def member(name, data, size=None):
    if isinstance(name, str):
        name = name.encode()
    if size is None:
        size = str(len(data)).encode()
    elif isinstance(size, str):
        size = size.encode()
    return name + b"\n" + size + b"\n" + data


def archive(*members):
    """archive(("name", b"data"), ...)"""
    return b"".join(member(*m) for m in members)
