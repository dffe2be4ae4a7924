# The objects of a PDF file written by hand, numbered from 1 in the order added, and the file that holds them.


def stream(data, extra=b''):
    return b'<< /Length %d%s >>\nstream\n%s\nendstream' % (len(data), extra, data)


objects = []


def add(body):
    """Adds an object and gives its number."""
    objects.append(body)
    return len(objects)


def write(path, catalog):
    """Writes the file of the objects added, whose catalog is the object numbered `catalog`."""
    out = bytearray(b'%PDF-1.4\n')
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b'%d 0 obj\n%s\nendobj\n' % (number, body)
    xref = len(out)
    out += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
    out += b''.join(b'%010d 00000 n \n' % offset for offset in offsets)
    out += b'trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, catalog, xref)
    open(path, 'wb').write(out)
