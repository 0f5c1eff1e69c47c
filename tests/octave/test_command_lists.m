% The generated help and the introspection functions beside the plug-in,
% and the identifiers of the plug-in's faults.

%!test
%! c = qda7720_commands ();
%! assert (numel (c), 399);
%! assert (numel (unique ({c.name})), 399);
%! for f = {'name', 'family', 'form', 'inputs', 'inputKinds', 'outputs', 'outputKinds', 'description'}
%!   assert (isfield (c, f{1}), f{1});
%! end
%! % Every description is one non-empty line; every form names its command.
%! assert (all (cellfun (@(d) ! isempty (d) && ! any (d == "\n"), {c.description})));
%! for k = 1:numel (c)
%!   assert (! isempty (strfind (c(k).form, ["qda7720('" c(k).name "'"])), c(k).name);
%!   assert (numel (c(k).inputs), numel (c(k).inputKinds));
%!   assert (numel (c(k).outputs), numel (c(k).outputKinds));
%!   assert (c(k).outputs{1}, 'status');
%! end

%!test
%! s = qda7720_commands ('getSpan');
%! assert (s.family, 'getSpan');
%! assert (s.form, "[status, value] = qda7720('getSpan', session, id)");
%! assert (s.inputs, {'session', 'id'});
%! assert (s.inputKinds, {'session', 'integer'});
%! assert (s.outputs, {'status', 'value'});
%! assert (s.outputKinds, {'int32', 'double'});
%! assert (s.unit, 'Hz');
%! assert (s.limits, {'SPAN_MIN', 'SPAN_MAX'});
%! n = qda7720_commands ('getNumChans');
%! assert (n.outputs, {'status', 'channels', 'inputs', 'sources', 'tachs'});
%! a = qda7720_commands ('setAvgMode');
%! assert (any (strcmp (a.choices, 'AVG_LIN')));
%! l = qda7720_commands ('getSpanLimits');
%! assert (l.outputs, {'status', 'minimum', 'maximum', 'defaultValue', 'step'});
%! fail ("qda7720_commands ('noSuchCommand')", 'no command noSuchCommand');

%!test
%! % The forms agree with the plug-in: every command of a family takes as
%! % many outputs and inputs as its form says (a wrong count is refused by
%! % name, never as an unknown name).
%! c = qda7720_commands ();
%! for k = 1:numel (c)
%!   args = [{c(k).name}, num2cell(zeros (1, numel (c(k).inputs) + 1))];
%!   msg = qda_error (numel (c(k).outputs), args{:});
%!   assert (msg, 'Incorrect number of parameters.', c(k).name);
%! end

%!test
%! k = qda7720_constants ();
%! assert (numel (k), 660);
%! assert (isfield (k, 'name') && isfield (k, 'value') && isfield (k, 'group'));
%! % Every value is the plug-in's own.
%! for i = 1:numel (k)
%!   assert (qda7720 ('-constant', k(i).name), k(i).value, k(i).name);
%! end
%! span = qda7720_constants ('SPAN_');
%! assert (sort ({span.name}), {'SPAN_MAX', 'SPAN_MIN'});
%! assert ([span.value], [78125 0.024](strcmp ({span.name}, 'SPAN_MIN') + 1));
%! sizes = qda7720_constants ('DATA_SIZE_');
%! assert (all (strcmp ({sizes.group}, 'DATA_SIZE_')));
%! maxima = qda7720_constants ('^AVG_.*_MAX$');
%! assert (! isempty (maxima));
%! assert (all (cellfun (@(n) strncmp (n, 'AVG_', 4) && strcmp (n(end-3:end), '_MAX'), {maxima.name})));
%! assert (isempty (qda7720_constants ('NO_SUCH_')));

%!test
%! text = evalc ('help qda7720');
%! % Descriptions, units and bounds beside the call forms (lines wrapped).
%! flat = regexprep (text, '\s+', ' ');
%! assert (! isempty (strfind (flat, 'Reads the measurement frequency span. Unit: Hz.')));
%! assert (! isempty (strfind (flat, 'Limits: SPAN_MIN (0.024) to SPAN_MAX (78125).')));
%! assert (! isempty (strfind (flat, 'Values: AVG_NONE (480), AVG_LIN (481)')));
%! assert (! isempty (strfind (text, '(getSpan family)')));
%! % The commands in alphabetical order, whatever their family.
%! commands = text(strfind (text, 'Commands:'):end);
%! at = @(name) strfind (commands, ["qda7720('" name "'"])(1);
%! assert (at ('armMeasure') < at ('autoRange') && at ('autoRange') < at ('blockAvailable'));
%! assert (at ('getSpan') < at ('getSpanLimits') && at ('getSpanLimits') < at ('getSrcArbStates'));
%! groups = evalc ('help qda7720_constants');
%! assert (! isempty (strfind (groups, 'SPAN_*')));
%! assert (! isempty (strfind (groups, 'SPAN_MAX 78125')));

%!test
%! % Every fault carries its identifier; the text is unchanged.
%! h = open_module ();
%! cases = {
%!   'qda7720:noInput',           0, {}
%!   'qda7720:nameNotText',       0, {5}
%!   'qda7720:nameTooLong',       1, {repmat('a', 1, 64)}
%!   'qda7720:invalidName',       1, {'noSuchCommand'}
%!   'qda7720:invalidName',       1, {['close' char(0) 'junk'], h}
%!   'qda7720:parameterCount',    0, {'close', h}
%!   'qda7720:invalidClass',      1, {'close', {}}
%!   'qda7720:complexData',       1, {'close', 1i}
%!   'qda7720:multiDimensional',  1, {'close', zeros(1, 1, 2)}
%!   'qda7720:scalarExpected',    1, {'close', [1 2]}
%!   'qda7720:constantLookup',    1, {'close', 'span_max'}
%!   'qda7720:constantLookup',    1, {'close', ['SPAN_MAX' char(0) 'x']}
%!   'qda7720:constantLookup',    1, {'-constant', ['SPAN_MAX' char(0)]}
%!   'qda7720:stringExpected',    1, {'installFile', h, 5, 0}
%!   'qda7720:vectorExpected',    1, {'arrayControl', h, 1, ones(2)}
%!   'qda7720:negativeSize',      2, {'errorDetails', h, -1}
%!   'qda7720:vectorTooShort',    2, {'createChannelGroup', h, 3, [1 2]}
%!   'qda7720:argumentCount',     0, {'-lock', 1}
%!   'qda7720:lengthNotPositive', 0, {'-charBufLen', 0}
%!   'qda7720:stringArgumentExpected', 1, {'-constant', 5}
%! };
%! for i = 1:rows (cases)
%!   assert (! isempty (qda_error (cases{i, 2}, cases{i, 3}{:})), sprintf ('case %d', i));
%!   try
%!     out = cell (1, cases{i, 2});
%!     [out{:}] = qda7720 (cases{i, 3}{:});
%!   catch e
%!     assert (e.identifier, cases{i, 1});
%!   end
%! end
%! try
%!   s = qda7720 ('installFile', h, ['a.bin' char(0) '.exe'], 0);
%!   error ('a text with a NUL inside was taken');
%! catch e
%!   assert (e.identifier, 'qda7720:singleString');
%!   assert (e.message, 'qda7720: Data must be a single string.');
%! end
%! try
%!   s = qda7720 ('close');
%!   error ('a call with a missing input was taken');
%! catch e
%!   assert (e.identifier, 'qda7720:parameterCount');
%!   assert (e.message, 'qda7720: Incorrect number of parameters.');
%! end
%! s = qda7720 ('close', h);

%!test
%! % The buffer lengths take 64-bit integers by their exact low 32 bits.
%! qda7720 ('-charBufLen', int64 (2)^53 + 1 + int64 (2)^34);
%! assert (qda7720 ('-charBufLen'), int32 (1));
%! qda7720 ('-charBufLen', uint64 (2)^53 + 3);
%! assert (qda7720 ('-charBufLen'), int32 (3));
%! qda7720 ('-reset');
