<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TfrmMain</name>
    <message>
        <source>去皮</source>
        <translation>Tare (second)</translation>
    </message>
</context>
</TS>
