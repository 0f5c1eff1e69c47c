% The inputs that take one of a few constants, as the introspection and
% the help list them, and the table qda7720_constants prints.

%!test
%! % One cell of choices per input; every choice a constant or a number.
%! c = qda7720_commands ();
%! names = {qda7720_constants().name};
%! for k = 1:numel (c)
%!   assert (numel (c(k).inputChoices), numel (c(k).inputs), c(k).name);
%!   for i = 1:numel (c(k).inputChoices)
%!     known = ismember (c(k).inputChoices{i}, names) | ! isnan (str2double (c(k).inputChoices{i}));
%!     assert (all (known), [c(k).name ' ' c(k).inputs{i}]);
%!   end
%! end

%!test
%! % The table's inputs: data type, wait flag, selector, enable, port; a
%! % setting's value its own choices; an input without choices none.
%! cases = {
%!   'readFloat64Data', 'dataType', {'TIME_DATA', 'FREQ_DATA'}
%!   'readFloat64Data', 'wait',     {'WAIT_FLAG', 'NO_WAIT_FLAG'}
%!   'readRawData',     'dataType', {'TIME_DATA', 'FREQ_DATA'}
%!   'getCurrentValue', 'selector', {'CURRENT_VAL_PEAK', 'CURRENT_VAL_RMS', 'CURRENT_VAL_FIFO_AVAIL'}
%!   'setTriggerLevel', 'selector', {'TRIGGER_LEVEL_LOWER', 'TRIGGER_LEVEL_UPPER'}
%!   'setEnable',       'reg',      {'ENABLE_TYPE_TIME', 'ENABLE_TYPE_FREQ'}
%!   'setEnable',       'value',    {'ENABLE_ON', 'ENABLE_OFF'}
%!   'sendTachs',       'mode',     {'SEND_PORT_VME', 'SEND_PORT_LBUS', 'SEND_PORT_LBUS_EAVES'}
%!   'setWindow',       'value',    {'WINDOW_UNIFORM', 'WINDOW_HANNING', 'WINDOW_FLATTOP'}
%!   'getSpan',         'id',       {}
%!   'setSpan',         'value',    {}
%! };
%! for k = 1:rows (cases)
%!   [name, input, expected] = cases{k, :};
%!   c = qda7720_commands (name);
%!   got = c.inputChoices{strcmp (c.inputs, input)};
%!   if isempty (expected)
%!     assert (isempty (got), [name ' ' input]);
%!   else
%!     assert (all (ismember (expected, got)), [name ' ' input]);
%!   end
%! end
%! w = qda7720_commands ('setWindow');
%! assert (w.inputChoices{3}, w.choices);

%!test
%! % The help lists an input's choices with their values.
%! text = evalc ('help qda7720');
%! text = regexprep (text, '\s+', ' ');
%! assert (! isempty (strfind (text, 'dataType: TIME_DATA (0), FREQ_DATA (1)')));
%! assert (! isempty (strfind (text, 'wait: WAIT_FLAG (1), NO_WAIT_FLAG (0)')));
%! assert (! isempty (strfind (text, 'selector: TRIGGER_LEVEL_LOWER')));

%!test
%! % Without an output, a table of names, values and groups; with one, the
%! % struct array and nothing printed.
%! text = evalc ('qda7720_constants (''WINDOW_'')');
%! lines = strsplit (strtrim (text), "\n");
%! k = qda7720_constants ('WINDOW_');
%! assert (numel (lines), numel (k) + 1);
%! assert (regexp (lines{1}, '^\s*name\s+value\s+group$'), 1);
%! for i = 1:numel (k)
%!   assert (regexp (lines{i + 1}, ['^\s*' k(i).name '\s+' sprintf('%.10g', k(i).value) '\s+' k(i).group '$']), 1);
%! end
%! assert (evalc ('k = qda7720_constants (''WINDOW_'');'), '');
%! assert (strtrim (evalc ('qda7720_constants (''NO_SUCH_'')')), '(no constant)');
%! assert (qda7720_constants ('SPAN_MAX').value, qda7720 ('-constant', 'SPAN_MAX'));
