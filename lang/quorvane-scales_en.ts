<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TfrmMain</name>
    <message>
        <source>此串口已经打开</source>
        <translation>This port is already open</translation>
    </message>
    <message>
        <source>打开串口出错<byte value="xd"/>
此串口不存在或被占用</source>
        <translation>Error opening the port<byte value="xd"/>
The port does not exist or is in use</translation>
    </message>
    <message>
        <source>Unable to read %1</source>
        <translation>Unable to read %1</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>Unable to write to %1</translation>
    </message>
</context>
</TS>
