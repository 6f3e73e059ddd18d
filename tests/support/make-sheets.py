#!/usr/bin/python3
# Spreadsheet files for the tests of reading them, each made as the program that makes such
# files would: .xlsx as raw parts (so that every detail is ours to choose) and through
# openpyxl, .xls through xlwt, an encrypted .xlsx through msoffcrypto-tool, .csv in several
# encodings. Usage: make-sheets.py DIR NAME... (each NAME is a file of DIR to write).
import base64
import io
import os
import struct
import sys
import zipfile

MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
RELS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PKG = 'http://schemas.openxmlformats.org/package/2006/relationships'
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def esc(text):
    return text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')


def col(n):
    name = ''
    n += 1
    while n:
        n, r = divmod(n - 1, 26)
        name = chr(65 + r) + name
    return name


def sheet_xml(rows, merges=(), refs=True):
    """rows: list of (row number, [cell xml or value]); a value is a str (inline string),
    an int/float (number), or a tuple (t, v, s, f) written as given."""
    out = [HEAD, '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>' % (MAIN, RELS)]
    for number, cells in rows:
        out.append('<row r="%d">' % number if refs else '<row>')
        for i, cell in enumerate(cells):
            if cell is None:
                continue
            r = ' r="%s%d"' % (col(i), number) if refs else ''
            if isinstance(cell, str):
                out.append('<c%s t="inlineStr"><is><t>%s</t></is></c>' % (r, esc(cell)))
            elif isinstance(cell, (int, float)):
                out.append('<c%s><v>%r</v></c>' % (r, cell))
            else:
                t, v, s, f = (list(cell) + [None, None])[:4]
                attrs = r + (' t="%s"' % t if t else '') + (' s="%d"' % s if s is not None else '')
                body = ('<f>%s</f>' % esc(f) if f else '') + ('<v>%s</v>' % esc(v) if v is not None else '')
                out.append('<c%s>%s</c>' % (attrs, body))
        out.append('</row>')
    out.append('</sheetData>')
    if merges:
        out.append('<mergeCells count="%d">' % len(merges))
        out.extend('<mergeCell ref="%s"/>' % m for m in merges)
        out.append('</mergeCells>')
    out.append('</worksheet>')
    return ''.join(out)


STYLES = HEAD + ('<styleSheet xmlns="%s"><numFmts count="1"><numFmt numFmtId="164" '
                 'formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>'
                 '<fonts count="1"><font/></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
                 '<borders count="1"><border/></borders><cellXfs count="4">'
                 '<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="49"/>'
                 '</cellXfs></styleSheet>') % MAIN


def xlsx_bytes(sheets, shared=(), date1904=False, absolute=False, extra=()):
    """sheets: list of (name, sheet xml, state)."""
    buffer = io.BytesIO()
    kinds = 'application/vnd.openxmlformats-officedocument.spreadsheetml.'
    overrides = [('/xl/workbook.xml', 'sheet.main'), ('/xl/styles.xml', 'styles'),
                 ('/xl/sharedStrings.xml', 'sharedStrings')]
    overrides += [('/xl/worksheets/sheet%d.xml' % (i + 1), 'worksheet') for i in range(len(sheets))]
    with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', HEAD + '<Types xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/content-types"><Default Extension="rels" ContentType="application/'
                   'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
                   'ContentType="application/xml"/>%s</Types>'
                   % ''.join('<Override PartName="%s" ContentType="%s%s+xml"/>' % (p, kinds, k)
                             for p, k in overrides))
        z.writestr('_rels/.rels', HEAD + '<Relationships xmlns="%s"><Relationship Id="rId1" '
                   'Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (PKG, RELS))
        entries, rels = [], []
        for i, (name, xml, state) in enumerate(sheets):
            st = ' state="%s"' % state if state else ''
            entries.append('<sheet name="%s" sheetId="%d"%s r:id="rId%d"/>' % (esc(name), i + 1, st, i + 1))
            target = ('/xl/worksheets/sheet%d.xml' if absolute else 'worksheets/sheet%d.xml') % (i + 1)
            rels.append('<Relationship Id="rId%d" Type="%s/worksheet" Target="%s"/>' % (i + 1, RELS, target))
            z.writestr('xl/worksheets/sheet%d.xml' % (i + 1), xml)
        n = len(sheets)
        rels.append('<Relationship Id="rId%d" Type="%s/styles" Target="styles.xml"/>' % (n + 1, RELS))
        rels.append('<Relationship Id="rId%d" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
                    % (n + 2, RELS))
        rels.append('<Relationship Id="rId%d" Type="%s/hyperlink" Target="http://example.invalid/" '
                    'TargetMode="External"/>' % (n + 3, RELS))
        z.writestr('xl/_rels/workbook.xml.rels', HEAD + '<Relationships xmlns="%s">%s</Relationships>'
                   % (PKG, ''.join(rels)))
        pr = '<workbookPr date1904="1"/>' if date1904 else '<workbookPr/>'
        z.writestr('xl/workbook.xml', HEAD + '<workbook xmlns="%s" xmlns:r="%s">%s<sheets>%s</sheets>'
                   '</workbook>' % (MAIN, RELS, pr, ''.join(entries)))
        z.writestr('xl/styles.xml', STYLES)
        z.writestr('xl/sharedStrings.xml', HEAD + '<sst xmlns="%s" count="%d">%s</sst>'
                   % (MAIN, len(shared), ''.join(shared)))
        for name, data in extra:
            z.writestr(name, data)
    return buffer.getvalue()


def zip_of(members):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w') as z:
        for member, text in members:
            z.writestr(member, text)
    return buffer.getvalue()


def si(text):
    return '<si><t xml:space="preserve">%s</t></si>' % esc(text)


# The registrar's list as Excel saves it: a title merged over the columns, an empty row, the
# header on row 3, registrar numbers and phones as numbers (one in exponent form), a name
# with spaces around it, full-width digits in an age, a class merged down its students, a
# formula with its stored value, a birth date as a serial number with a date style, a rich
# text with a phonetic guide, a boolean and an error, an empty row in the middle.
def registrar():
    shared = [si('2026级新生名单'), si('学号'), si('姓名'), si('性别'), si('年龄'), si('手机'),
              si('班级名称'), si('房间号'), si('出生日期'),
              '<si><r><t>王</t></r><r><rPr><b/></rPr><t>小明</t></r><rPh sb="0" eb="1"><t>wang</t></rPh></si>',
              si('  李 四  '), si('男'), si('女'), si('软件2601')]
    rows = [
        (1, [('s', '0')]),
        (3, [('s', str(i)) for i in range(1, 9)]),
        (4, [('n', '202601010001'), ('s', '9'), ('s', '11'), ('n', '18'), ('n', '13812345678'),
             ('s', '13'), ('n', '101'), ('n', '39571', 1)]),
        (5, [('n', '2.02601010002E11'), ('s', '10'), ('s', '11'), ('str', '１９', None, 'TEXT(19,"0")'),
             ('n', '1.3912345678E10'), None, ('n', '101', None, '100+1'), ('n', '39600', 2)]),
        (7, [('n', '202601010003'), ' 张三 ', ('s', '12'), ('b', '1'), ('e', '#N/A'), None,
             ('n', '102')]),
    ]
    visible = sheet_xml(rows, merges=['A1:H1', 'F4:F7'])
    hidden = sheet_xml([(1, ['隐藏'])])
    return xlsx_bytes([('新生', visible, None), ('隐藏的表', hidden, 'hidden'),
                       ('第二张', sheet_xml([(2, ['姓名', '性别']), (3, ['赵六', '女'])], refs=False), None)],
                      shared=shared, absolute=True)


def write(directory, name):
    path = os.path.join(directory, name)
    if name == 'registrar.xlsx':
        data = registrar()
    elif name == 'date1904.xlsx':
        data = xlsx_bytes([('S', sheet_xml([(1, ['出生日期']), (2, [('n', '38109', 1)])]), None)],
                          date1904=True)
    elif name == 'openpyxl.xlsx':
        import openpyxl
        book = openpyxl.Workbook()
        sheet = book.active
        sheet.title = '名单'
        sheet.append(['学号', '姓名', '性别', '年龄', '电话', '班级', '房间编号'])
        sheet.append([1001, '甲', '男', 18, '13800000001', '一班', 101])
        sheet.append([1002, '乙', '女', 19, 13800000002, '一班', 201])
        book.create_sheet('空表')
        book.save(path)
        return
    elif name == 'basic.xls':
        import datetime
        import xlwt
        book = xlwt.Workbook(encoding='utf-8')
        sheet = book.add_sheet('名单')
        header = ['学号', '姓名', '性别', '年龄', '电话', '班级', '房间编号', '出生日期']
        for c, text in enumerate(header):
            sheet.write(1, c, text)
        dates = xlwt.easyxf(num_format_str='YYYY-MM-DD')
        sheet.write(2, 0, 202601010001)
        sheet.write(2, 1, ' 周七 ')
        sheet.write(2, 2, '男')
        sheet.write(2, 3, 18)
        sheet.write(2, 4, 13812345678)
        sheet.write_merge(2, 3, 5, 5, '机械2601')
        sheet.write(2, 6, 101)
        sheet.write(2, 7, datetime.date(2008, 5, 3), dates)
        sheet.write(3, 0, '202601010002')
        sheet.write(3, 1, '吴八')
        sheet.write(3, 2, '女')
        sheet.write(3, 3, 3.5)
        sheet.write(3, 6, xlwt.Formula('200+1'))
        book.add_sheet('第二张').write(0, 0, '空')
        book.save(path)
        return
    elif name == 'rich.xls':
        # As Gnumeric writes a text with formats of its own inside: an RSTRING record.
        import xlwt
        book = xlwt.Workbook(encoding='utf-8')
        sheet = book.add_sheet('名单')
        for c, text in enumerate(['学号', '姓名', '性别']):
            sheet.write(0, c, text)
        sheet.write(1, 0, 1)
        sheet.write(1, 1, '占位')
        sheet.write(1, 2, '男')
        buffer = io.BytesIO()
        book.save(buffer)
        stream = workbook_stream(buffer.getvalue())
        rich = '王小明'.encode('utf-16-le')
        stream = replace_record(stream, 0x00FD, lambda d: struct.unpack_from('<HH', d) == (1, 1),
                                0x00D6, lambda d: d[:6] + struct.pack('<HB', 3, 1) + rich
                                + struct.pack('<HHH', 1, 0, 0))
        data = compound_file([('Workbook', stream + bytes(max(0, 4096 - len(stream))))])
    elif name == 'encrypted.xlsx':
        data = encrypted_package()
    elif name == 'truncated.xlsx':
        data = registrar()
        data = data[:len(data) // 2]
    elif name == 'badxml.xlsx':
        data = xlsx_bytes([('S', HEAD + '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" '
                            't="inlineStr"><is><t>姓名</t></is></c></row><row r="2"><c' % MAIN, None)])
    elif name == 'nosheet.xlsx':
        data = xlsx_bytes([])
    elif name in ('bomb.xlsx', 'lying-bomb.xlsx'):
        filler = '<!--' + ' ' * (8 * 1024 * 1024) + '-->'
        xml = sheet_xml([(1, ['姓名'])]).replace('<sheetData>', filler + '<sheetData>')
        data = xlsx_bytes([('S', xml, None)])
        if name == 'lying-bomb.xlsx':
            data = lie_about_sizes(data, 'xl/worksheets/sheet1.xml', 2000)
    elif name == 'tiny-cells.xlsx':
        # A few hundred kilobytes that unpack to tens of megabytes of empty cells, a hundred
        # to a row, below a header.
        row = ''.join('<c r="%s1"/>' % col(i) for i in range(100))
        xml = sheet_xml([(1, ['姓名', '性别'])]).replace(
            '</sheetData>', ''.join('<row r="%d">%s</row>' % (r, row) for r in range(2, 15002)) + '</sheetData>')
        data = xlsx_bytes([('S', xml, None)])
    elif name == 'empty-strings.xlsx':
        data = xlsx_bytes([('S', sheet_xml([(1, ['姓名'])]), None)], shared=['<si/>'] * 2000000)
    elif name == 'bad-dates.xlsx':
        # Move-in dates as serial numbers of a date style, most of them out of the range of days.
        values = ['45900', '1e300', 'NaN', '2958466', '0', '-1']
        rows = [(1, ['学号', '姓名', '性别', '房间号', '入住时间'])]
        rows += [(i + 2, [40 + i, '学生%d' % i, '男', 102, ('n', v, 1)]) for i, v in enumerate(values)]
        data = xlsx_bytes([('S', sheet_xml(rows), None)])
    elif name == 'two-sheets.xlsx':
        # A note on the first sheet, the students on the second under headers of their own,
        # a note below them and a hidden row.
        rows = [(1, ['编号', '姓名', '性别', '专业班级', '房间号']), (2, [60, '甲', '男', '软件1', 102]),
                (3, [61, '乙', '女', '软件1', 201]), (4, [62, '丙', '男', '软件2', 999]),
                (5, ['注:以上为 2026 级新生']), (6, [63, '丁', '男', '软件2', 102])]
        xml = sheet_xml(rows).replace('<row r="6">', '<row r="6" hidden="1">')
        data = xlsx_bytes([('说明', sheet_xml([(1, ['请看第二张表'])]), None), ('新生', xml, None)])
    elif name == 'hidden-rows.xlsx':
        xml = sheet_xml([(1, ['学号', '姓名', '性别']), (2, [1, '甲', '男']), (3, [2, '乙', '女']),
                         (4, [3, '丙', '男'])]).replace('<row r="3">', '<row r="3" hidden="1">')
        data = xlsx_bytes([('S', xml, None)])
    elif name == 'document.docx':
        data = zip_of([('[Content_Types].xml', '<Types/>'), ('word/document.xml', '<document/>')])
    elif name == 'sheet.ods':
        data = zip_of([('mimetype', 'application/vnd.oasis.opendocument.spreadsheet'),
                       ('content.xml', '<office:document-content/>')])
    elif name == 'many.xlsx':
        rows = [(1, ['学号', '姓名', '性别'])]
        rows += [(r, [r, '学生%d' % r, '男']) for r in range(2, 50002)]
        data = xlsx_bytes([('S', sheet_xml(rows), None)])
    elif name == 'many.csv':
        data = ('学号,姓名,性别\r\n' + ''.join('%d,学生%d,女\r\n' % (r, r) for r in range(50000))).encode('utf-8')
    elif name == 'bom.csv':
        data = '\ufeff学号,姓名,性别,班级\r\n1,"张,三",男,"一\r\n班"\r\n2,"他说""好""",女,\r\n'.encode('utf-8')
    elif name == 'plain.csv':
        data = '姓名;性别\n王五;男\n'.encode('utf-8')
    elif name == 'gb18030.csv':
        data = '学号,姓名,性别\r\n1,欧阳𠀀,女\r\n'.encode('gb18030')
    elif name == 'utf16.csv':
        data = b'\xff\xfe' + '学号\t姓名\r\n7\t钱九\r\n'.encode('utf-16-le')
    elif name == 'picture.png':
        data = b'\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR' + bytes(range(256))
    elif name == 'web.xls':
        data = '<html><body><table><tr><td>姓名</td></tr></table></body></html>'.encode('utf-8')
    elif name == 'access.mdb':
        data = b'\x00\x01\x00\x00Standard Jet DB\x00' + bytes(2048)
    elif name == 'empty.csv':
        data = b''
    elif name == 'blank.csv':
        data = b',,,\r\n  ,\r\n'
    else:
        sys.exit('no such file to make: ' + name)
    with open(path, 'wb') as out:
        out.write(data)


def compound_file(streams):
    """A compound file (version 3) holding the streams, each at least 4096 bytes so that
    all of them live in ordinary sectors."""
    sector = 512
    free, end, fatsect, nostream = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
    fat = [fatsect, end]  # sector 0: the FAT, sector 1: the directory
    starts, body = [], b''
    for _, data in streams:
        data = data + bytes(-len(data) % sector)
        count = len(data) // sector
        first = len(fat)
        starts.append(first)
        fat += [first + i + 1 for i in range(count - 1)] + [end]
        body += data
    assert len(fat) <= sector // 4
    fat += [free] * (sector // 4 - len(fat))

    def entry(name, kind, left, right, child, start, size):
        encoded = (name + '\0').encode('utf-16-le')
        return (encoded.ljust(64, b'\0') + struct.pack('<HBB', len(encoded), kind, 1) +
                struct.pack('<III', left, right, child) + bytes(16) + bytes(4) + bytes(16) +
                struct.pack('<IQ', start, size))

    # The root's child is the first stream; the others are its right siblings, in the order
    # of the names (shorter first).
    directory = entry('Root Entry', 5, nostream, nostream, 1, end, 0)
    for i, (name, data) in enumerate(streams):
        right = i + 2 if i + 1 < len(streams) else nostream
        directory += entry(name, 2, nostream, right, nostream, starts[i], len(data))
    directory += bytes(128) * (-(len(streams) + 1) % 4)
    assert len(directory) == sector
    header = (b'\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1' + bytes(16) +
              struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + bytes(6) +
              struct.pack('<IIIIIIIII', 0, 1, 1, 0, 0x1000, end, 0, end, 0) +
              struct.pack('<I', 0) + struct.pack('<I', free) * 108)
    assert len(header) == sector
    return header + struct.pack('<%dI' % len(fat), *fat) + directory + body


def workbook_stream(data):
    """The Workbook stream of a compound file of ordinary sectors (as xlwt writes it)."""
    shift = struct.unpack_from('<H', data, 0x1E)[0]
    size = 1 << shift
    sector = lambda n: data[(n + 1) * size:(n + 2) * size]
    fat = b''.join(sector(n) for n in struct.unpack_from('<109I', data, 0x4C) if n < 0xFFFFFFFA)
    fat = struct.unpack('<%dI' % (len(fat) // 4), fat)

    def chain(first):
        out, n = b'', first
        while n != 0xFFFFFFFE:
            out += sector(n)
            n = fat[n]
        return out
    directory = chain(struct.unpack_from('<I', data, 0x30)[0])
    for at in range(0, len(directory), 128):
        length = struct.unpack_from('<H', directory, at + 0x40)[0]
        if directory[at:at + length - 2].decode('utf-16-le') == 'Workbook':
            start, length = struct.unpack_from('<II', directory, at + 0x74)
            return chain(start)[:length]
    raise SystemExit('no Workbook stream')


def replace_record(stream, kind, wanted, new_kind, make):
    """The stream with its first record of that kind that is wanted made anew."""
    at = 0
    while at + 4 <= len(stream):
        k, n = struct.unpack_from('<HH', stream, at)
        body = stream[at + 4:at + 4 + n]
        if k == kind and wanted(body):
            new = make(body)
            return stream[:at] + struct.pack('<HH', new_kind, len(new)) + new + stream[at + 4 + n:]
        at += 4 + n
    raise SystemExit('no such record')


def encrypted_package():
    """What Excel saves for a workbook with a password: the encryption's description and
    the encrypted package, in a compound file."""
    info = struct.pack('<HHI', 4, 4, 0x40) + (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<encryption xmlns='
        '"http://schemas.microsoft.com/office/2006/encryption"><keyData saltSize="16" '
        'blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" cipherChaining='
        '"ChainingModeCBC" hashAlgorithm="SHA512" saltValue="%(salt)s"/><dataIntegrity '
        'encryptedHmacKey="%(key)s" encryptedHmacValue="%(key)s"/><keyEncryptors><keyEncryptor '
        'uri="http://schemas.microsoft.com/office/2006/keyEncryption/password"><p:encryptedKey '
        'xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password" '
        'spinCount="100000" saltSize="16" blockSize="16" keyBits="256" hashSize="64" '
        'cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" '
        'saltValue="%(salt)s" encryptedVerifierHashInput="%(salt)s" encryptedVerifierHashValue='
        '"%(key)s" encryptedKeyValue="%(salt)s"/></keyEncryptor></keyEncryptors></encryption>'
        % {'salt': base64.b64encode(os.urandom(16)).decode(),
           'key': base64.b64encode(os.urandom(64)).decode()}).encode()
    package = struct.pack('<Q', 4096) + os.urandom(4096)
    return compound_file([('EncryptionInfo', info.ljust(4096, b' ')),
                          ('EncryptedPackage', package)])


def lie_about_sizes(data, member, size):
    """Says in the zip's headers that the member unpacks to `size` bytes."""
    data = bytearray(data)
    name = member.encode()
    at = data.find(b'PK\x03\x04' + b'', 0)
    while at >= 0:
        n, extra = struct.unpack_from('<HH', data, at + 26)
        if data[at + 30:at + 30 + n] == name:
            struct.pack_into('<I', data, at + 22, size)
        at = data.find(b'PK\x03\x04', at + 4)
    at = data.find(b'PK\x01\x02')
    while at >= 0:
        n = struct.unpack_from('<H', data, at + 28)[0]
        if data[at + 46:at + 46 + n] == name:
            struct.pack_into('<I', data, at + 24, size)
        at = data.find(b'PK\x01\x02', at + 4)
    return bytes(data)


if __name__ == '__main__':
    for wanted in sys.argv[2:]:
        write(sys.argv[1], wanted)
